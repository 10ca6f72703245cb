// The web player in Node: tlb-player.js and tlb.wasm as the build stages
// their package, against what the native reader draws at the same events
// (tests/web/draw_events.cpp), and tlb.wasm's own promises.
//     MORVEK_BUILD=build-test node --test tests/web/player.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = process.env.MORVEK_SOURCE ?? path.join(here, '..', '..');
const build = process.env.MORVEK_BUILD ?? path.join(source, 'build-test');
const packageDir = path.join(build, 'web', 'package');
const { TlbPlayer, TlbError, MAX_LIBRARY_BYTES, TOO_LARGE, EVENT_MS, STEP_EVENTS } = await import(
  pathToFileURL(path.join(packageDir, 'tlb-player.js')).href
);
const wasm = readFileSync(path.join(packageDir, 'tlb.wasm'));
const cases = JSON.parse(readFileSync(path.join(here, 'events.json'), 'utf8'));
const libraryPath = (name) => path.join(source, 'tests', 'data', 'reader', `${name}.tlb`);

// The native reader's pictures at events, or its reason for refusing the file.
function native(file, events) {
  const done = spawnSync(path.join(build, 'tests', 'draw_events'), [file, ...events.map(String)], {
    env: { ...process.env, ASAN_OPTIONS: 'detect_leaks=0' },
    maxBuffer: 1 << 28,
  });
  if (done.status === 1) return { refused: done.stderr.toString().trim() };
  assert.equal(done.status, 0, done.stderr.toString());
  const newline = done.stdout.indexOf(10);
  const [width, height] = done.stdout.subarray(0, newline).toString().split(' ').map(Number);
  const size = 4 * width * height;
  const pictures = events.map((_, k) => done.stdout.subarray(newline + 1 + k * size, newline + 1 + (k + 1) * size));
  return { width, height, pictures };
}

function nativeReason(bytes) {
  const directory = mkdtempSync(path.join(tmpdir(), 'morvek-web-'));
  try {
    const file = path.join(directory, 'damaged.tlb');
    writeFileSync(file, bytes);
    return native(file, [0]).refused;
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

function firstDifference(got, expected, width) {
  for (let i = 0; i < expected.length; i += 4) {
    if (got[i] !== expected[i] || got[i + 1] !== expected[i + 1] || got[i + 2] !== expected[i + 2] || got[i + 3] !== expected[i + 3])
      return `pixel (${(i / 4) % width}, ${Math.floor(i / 4 / width)}): ${Array.from(got.subarray(i, i + 4))} `
        + `where the reader draws ${Array.from(expected.subarray(i, i + 4))}`;
  }
  return null;
}

test('every test library shows at each event what the native reader draws', async () => {
  for (const name of cases.libraries) {
    const events = [...cases.events, ...cases.again];
    const expected = native(libraryPath(name), events);
    const player = await TlbPlayer.create(wasm);
    const facts = player.load(readFileSync(libraryPath(name)));
    assert.deepEqual([facts.width, facts.height], [expected.width, expected.height], name);
    events.forEach((event, k) => {
      player.seek(event);
      assert.equal(player.event, event);
      const image = player.imageData();
      if (expected.width === 0) {
        assert.equal(image, null, `${name} has no picture`);
        return;
      }
      assert.deepEqual([image.width, image.height], [expected.width, expected.height]);
      assert.equal(firstDifference(image.data, expected.pictures[k], image.width), null, `${name} at event ${event}`);
    });
  }
});

test('the facts of a library are the reader\'s', async () => {
  const player = await TlbPlayer.create(wasm);
  const facts = player.load(readFileSync(libraryPath('inplace')));
  // made by tests/data/reader/make_libraries.py: frames 5 and 6 repeat frames 1 and 2, 7 is a copy of 3
  assert.deepEqual(facts.frames.map((frame) => frame.method), [18, 23, 18, 16, 18, 23, 18, 21, 23]);
  assert.deepEqual(facts.frames.map((frame) => frame.shown), [0, 1, 2, 3, 0, 1, 2, 7, 8]);
  assert.deepEqual([facts.width, facts.height, facts.hotSpot], [32, 12, { x: 6, y: 5 }]);
  assert.deepEqual([facts.frames[7].xDisp, facts.frames[7].yDisp, facts.frames[7].height], [40, -3, 12]);
  assert.equal(facts.paletteStart, 240);
  assert.equal(facts.colors.length, 16);
  assert.deepEqual(facts.colors[15], [255, 0, 255]);
  assert.deepEqual(facts.colors[1], [17, 242, 71]);
  assert.deepEqual(facts.ranges, [
    { direction: 'forwards', period: 3, first: 241, length: 4 },
    { direction: 'backwards', period: 2, first: 246, length: 3 },
    { direction: 'forwards', period: 1, first: 250, length: 6 },
  ]);
  assert.equal(player.frame, 1);
  player.seek(STEP_EVENTS * 8);
  assert.equal(player.frame, 1, 'after frame 9, frame 2 again');
  player.seek(STEP_EVENTS * 8 - 1);
  assert.equal(player.frame, 8);
  const empty = player.load(readFileSync(libraryPath('empty')));
  assert.deepEqual([empty.frames, empty.width, empty.height, empty.hotSpot], [[], 0, 0, { x: 0, y: 0 }]);
});

test('a damaged library throws the reader\'s reason, and none is loaded after it', async () => {
  const sound = readFileSync(libraryPath('inplace'));
  const firstRecord = sound.readUInt32LE(20);
  const damaged = (change) => {
    const bytes = Buffer.from(sound);
    return change(bytes) ?? bytes;
  };
  const table = [
    ['nothing', Buffer.alloc(0), 'not a tile library'],
    ['another tag', damaged((bytes) => { bytes.write('TILX', 12); }), 'not a tile library'],
    ['101 frames', damaged((bytes) => { bytes.writeUInt16LE(102, 8); }), 'more than 100 frames'],
    ['a method of its own', damaged((bytes) => { bytes[firstRecord + 7] = 99; }), 'unknown method'],
    ['cut in its last frame', sound.subarray(0, sound.length - 3), 'file shorter than its offsets'],
    ['a frame taller than its data', damaged((bytes) => { bytes.writeInt16LE(200, firstRecord); }), 'data too short'],
    ['cut in its colours', sound.subarray(0, 70), 'file shorter than its colours'],
  ];
  const player = await TlbPlayer.create(wasm);
  for (const [what, bytes, reason] of table) {
    assert.equal(nativeReason(bytes), reason, `the native reader on ${what}`);
    player.load(sound);
    assert.throws(() => player.load(bytes), (error) => {
      assert.ok(error instanceof TlbError && error instanceof Error, what);
      assert.equal(error.message, reason, what);
      assert.ok(error.code < 0, what);
      return true;
    });
    assert.throws(() => player.seek(1), /no library is loaded/, what);
    assert.throws(() => player.imageData(), /no library is loaded/, what);
  }
});

test('a library past 256 MiB is refused before it is read; one of 256 MiB is read', async () => {
  const player = await TlbPlayer.create(wasm);
  assert.equal(MAX_LIBRARY_BYTES, 256 * 1024 * 1024);
  assert.throws(() => player.load(new Uint8Array(MAX_LIBRARY_BYTES + 1)), (error) =>
    error instanceof TlbError && error.code === TOO_LARGE && error.message === 'larger than 256 MiB');
  // all zeros: the reader's own answer, so the size was let through
  assert.throws(() => player.load(new ArrayBuffer(MAX_LIBRARY_BYTES)), { message: 'not a tile library' });
});

test('tlb.wasm grows its memory only to load, never to play', async () => {
  const { instance } = await WebAssembly.instantiate(wasm, {});
  const reader = instance.exports;
  assert.deepEqual(WebAssembly.Module.imports(new WebAssembly.Module(wasm)), [], 'it needs nothing of its host');
  const bytes = readFileSync(libraryPath('wide'));
  const load = () => {
    const at = reader.tlbw_reserve(bytes.length);
    assert.notEqual(at, 0);
    new Uint8Array(reader.memory.buffer, at, bytes.length).set(bytes);
    assert.equal(reader.tlbw_open(bytes.length), 0);
  };
  load();
  const loaded = reader.memory.buffer.byteLength;
  for (let event = 0; event < 3000; event++) reader.tlbw_seek(event);
  reader.tlbw_seek(2 ** 40 + 77);
  reader.tlbw_seek(5);
  load();
  assert.equal(reader.memory.buffer.byteLength, loaded, 'the same library again fits where it was');
  assert.equal(reader.tlbw_reserve(MAX_LIBRARY_BYTES + 1), 0, 'past 256 MiB: no room');
});

test('events are whole numbers from 0 to 2^53 - 1; a picture is the caller\'s own copy', async () => {
  const player = await TlbPlayer.create(wasm);
  player.load(readFileSync(libraryPath('inplace')));
  for (const event of [-1, 1.5, Number.NaN, 2 ** 53, '7'])
    assert.throws(() => player.seek(event), RangeError, String(event));
  player.seek(Number.MAX_SAFE_INTEGER);
  assert.equal(player.event, Number.MAX_SAFE_INTEGER);
  // whole rounds of the counter at once equal the same rounds one by one
  const rounds = await TlbPlayer.create(wasm);
  rounds.load(readFileSync(libraryPath('inplace')));
  const byRound = [];
  for (let round = 1; round <= 6; round++) {
    rounds.seek(round * 65536 + 10);
    byRound.push(rounds.imageData().data);
  }
  player.seek(0);
  for (let round = 1; round <= 6; round++) {
    for (let event = (round - 1) * 65536 + 10; event <= round * 65536 + 10; event += 4096) player.seek(event);
    player.seek(round * 65536 + 10);
    assert.deepEqual(player.imageData().data, byRound[round - 1], `round ${round}`);
  }
  const image = player.imageData();
  image.data.fill(7);
  assert.notDeepEqual(player.imageData().data, image.data);
});

// A page's clock, animation frames, visibility and canvas, for play().
function fakePage() {
  const page = { now: 0, frames: new Map(), nextFrame: 1, hidden: false, listeners: new Set(), painted: [] };
  const globals = {
    performance: { now: () => page.now },
    requestAnimationFrame: (callback) => { page.frames.set(page.nextFrame, callback); return page.nextFrame++; },
    cancelAnimationFrame: (id) => page.frames.delete(id),
    document: {
      get hidden() { return page.hidden; },
      addEventListener: (kind, listener) => kind === 'visibilitychange' && page.listeners.add(listener),
      removeEventListener: (kind, listener) => page.listeners.delete(listener),
    },
  };
  const saved = Object.fromEntries(Object.keys(globals).map((name) => [name, Object.getOwnPropertyDescriptor(globalThis, name)]));
  for (const [name, value] of Object.entries(globals))
    Object.defineProperty(globalThis, name, { value, configurable: true, writable: true });
  page.restore = () => {
    for (const [name, descriptor] of Object.entries(saved)) {
      if (descriptor) Object.defineProperty(globalThis, name, descriptor);
      else delete globalThis[name];
    }
  };
  page.runFrame = (ms) => {
    page.now += ms;
    const due = [...page.frames];
    page.frames.clear();
    for (const [, callback] of due) callback(page.now);
  };
  page.setHidden = (hidden) => {
    page.hidden = hidden;
    for (const listener of page.listeners) listener();
  };
  page.canvas = {
    style: {},
    getContext: () => ({
      createImageData: (width, height) => ({ width, height, data: new Uint8ClampedArray(4 * width * height) }),
      putImageData: (image) => page.painted.push(Uint8ClampedArray.from(image.data)),
    }),
  };
  return page;
}

test('play() keeps the file\'s pace by the clock, crisp, and pauses while the page is hidden', async () => {
  const player = await TlbPlayer.create(wasm);
  player.load(readFileSync(libraryPath('inplace')));
  const reference = await TlbPlayer.create(wasm);
  reference.load(readFileSync(libraryPath('inplace')));
  const pictureAt = (event) => { reference.seek(event); return reference.imageData().data; };
  const page = fakePage();
  try {
    const shown = [];
    player.play(page.canvas, { scale: 3, onEvent: (event, frame) => shown.push([event, frame]) });
    assert.deepEqual([page.canvas.width, page.canvas.height], [32, 12]);
    assert.deepEqual(page.canvas.style, { width: '96px', height: '36px', imageRendering: 'pixelated' });
    assert.deepEqual(page.painted.at(-1), pictureAt(0), 'event 0 at once');
    assert.ok(player.playing);

    page.runFrame(EVENT_MS * 130 + 4); // one late callback catches up 130 events
    assert.equal(player.event, 130);
    assert.deepEqual(shown.at(-1), [130, 2]);
    assert.deepEqual(page.painted.at(-1), pictureAt(130));
    const painted = page.painted.length;
    page.runFrame(3); // less than an event: nothing new
    assert.equal(page.painted.length, painted);

    page.setHidden(true);
    assert.equal(page.frames.size, 0, 'no animation frame is asked for while hidden');
    page.now += 60_000;
    page.setHidden(false);
    page.runFrame(EVENT_MS * 2);
    assert.equal(player.event, 132, 'going on from where it was');
    assert.deepEqual(page.painted.at(-1), pictureAt(132));

    player.seek(1000); // while playing: shown at once, and played on from there
    assert.deepEqual(page.painted.at(-1), pictureAt(1000));
    assert.deepEqual(shown.at(-1), [1000, 8]);
    page.runFrame(EVENT_MS * 3);
    assert.equal(player.event, 1003);

    player.stop();
    assert.ok(!player.playing);
    assert.equal(page.frames.size, 0);
    assert.equal(page.listeners.size, 0);
    page.runFrame(1000);
    assert.equal(player.event, 1003);
    assert.throws(() => player.play(page.canvas, { scale: 1.5 }), RangeError);
  } finally {
    page.restore();
  }
});
