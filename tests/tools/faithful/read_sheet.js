// Reads tlbtool's sheet.json with a published sprite-sheet parser, as an
// engine's loader does, and prints each frame the parser made: its name and
// rectangle, and the box it was trimmed from. Usage: node read_sheet.js
// PARSER_MODULES SHEET_JSON array|hash
const path = require("path");
const fs = require("fs");
const [modules, sheet, format] = process.argv.slice(2);
const parsers = path.join(modules, "phaser", "src", "textures");
const Frame = require(path.join(parsers, "Frame"));
const parse = require(path.join(parsers, "parsers", format === "hash" ? "JSONHash" : "JSONArray"));
const json = JSON.parse(fs.readFileSync(sheet, "utf8"));
// the texture the parser fills: one source of the sheet's size
const texture = {
  key: "sheet", source: [{ width: json.meta.size.w, height: json.meta.size.h }], frames: {}, frameTotal: 0,
  customData: {},
  add(name, sourceIndex, x, y, w, h) {
    if (name in this.frames) return null;
    const frame = new Frame(this, name, sourceIndex, x, y, w, h);
    this.frames[name] = frame;
    this.frameTotal++;
    return frame;
  },
  has(name) { return name in this.frames; },
  get(name) { return this.frames[name]; },
};
parse(texture, 0, json);
const out = [];
for (const [name, frame] of Object.entries(texture.frames)) {
  if (name === "__BASE") continue;
  out.push({ name, x: frame.cutX, y: frame.cutY, w: frame.cutWidth, h: frame.cutHeight,
             trimmed: frame.trimmed, sourceWidth: frame.realWidth, sourceHeight: frame.realHeight,
             spriteX: frame.x, spriteY: frame.y });
}
console.log(JSON.stringify(out));
