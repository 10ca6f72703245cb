// tlb-player.js: plays a tile library (*.tlb) on a web page, or gives its
// pictures to any JavaScript, through tlb.wasm, the game reader built for the
// web. An ES module without dependencies; the same in browsers and in Node.
//
// A library plays as the reader's README plays it: every timer event (10 ms)
// turns the colour ranges due, every 128th shows the next frame over the
// first. The picture is the base frame's box: frame 1's size, every frame
// drawn at its hot spot and clipped to it, colour 0 transparent.

export const MAX_LIBRARY_BYTES = 256 * 1024 * 1024; // as the native tools refuse
export const EVENT_MS = 10; // one timer event
export const STEP_EVENTS = 128; // timer events from one frame to the next
export const TOO_LARGE = -101; // TlbError code of a library past MAX_LIBRARY_BYTES
export const NO_MEMORY = -100; // TlbError code of a library whose picture does not fit in memory

const LAST_EVENT = Number.MAX_SAFE_INTEGER;
const FRAME_FIELDS = 6; // width, height, x_disp, y_disp, method, shown
const created = Symbol('TlbPlayer.create');

// A library the reader refuses: message is the reader's reason ("data too
// short"), code its TLB_E_* number (negative), or TOO_LARGE or NO_MEMORY.
export class TlbError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'TlbError';
    this.code = code;
  }
}

function bytesOf(source, what) {
  if (source instanceof ArrayBuffer) return new Uint8Array(source);
  if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
  throw new TypeError(`${what} must be an ArrayBuffer or a typed array`);
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (typeof source === 'string' || source instanceof URL) {
    const response = await fetch(source);
    if (!response.ok) throw new Error(`${source}: ${response.status} ${response.statusText}`);
    source = response;
  }
  if (typeof Response !== 'undefined' && source instanceof Response) source = await source.arrayBuffer();
  return WebAssembly.compile(bytesOf(source, 'the wasm'));
}

function cString(memory, address) {
  const bytes = new Uint8Array(memory.buffer, address);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

export class TlbPlayer {
  #reader; // tlb.wasm's exports
  #open = false; // a library is loaded
  #width = 0;
  #height = 0;
  #event = 0;
  #frame = 0;
  #playing = null; // what play() keeps while it plays

  // One player, with a reader of its own, from tlb.wasm: its bytes, a
  // compiled module, a Response, or a URL to fetch it from (by default the
  // tlb.wasm beside this module).
  static async create(wasm = new URL('./tlb.wasm', import.meta.url)) {
    const instance = await WebAssembly.instantiate(await compile(wasm), {});
    return new TlbPlayer(created, instance.exports);
  }

  constructor(token, reader) {
    if (token !== created) throw new TypeError('use TlbPlayer.create()');
    this.#reader = reader;
  }

  // Stops playing, reads a library and shows event 0; returns its facts.
  // Throws a TlbError with the reader's reason for a file it refuses, after
  // which no library is loaded.
  load(bytes) {
    const file = bytesOf(bytes, 'the library');
    const reader = this.#reader;
    this.stop();
    this.#open = false;
    if (file.byteLength > MAX_LIBRARY_BYTES) {
      reader.tlbw_reserve(0);
      throw new TlbError('larger than 256 MiB', TOO_LARGE);
    }
    const at = reader.tlbw_reserve(file.byteLength);
    if (at === 0) throw new TlbError(this.#reason(NO_MEMORY), NO_MEMORY);
    new Uint8Array(reader.memory.buffer, at, file.byteLength).set(file);
    const result = reader.tlbw_open(file.byteLength);
    if (result !== 0) throw new TlbError(this.#reason(result), result);
    this.#open = true;
    this.#width = reader.tlbw_width();
    this.#height = reader.tlbw_height();
    this.#event = 0;
    this.#frame = reader.tlbw_seek(0);
    return this.#facts();
  }

  #reason(code) {
    return cString(this.#reader.memory, this.#reader.tlbw_error_text(code));
  }

  #facts() {
    const reader = this.#reader;
    const memory = reader.memory.buffer;
    const frames = [];
    for (let index = 0; index < reader.tlbw_frame_count(); index++) {
      const [width, height, xDisp, yDisp, method, shown] = new Int32Array(memory, reader.tlbw_frame(index), FRAME_FIELDS);
      frames.push({ width, height, xDisp, yDisp, method, shown });
    }
    const colorBytes = new Uint8Array(memory, reader.tlbw_colors(), 3 * reader.tlbw_color_count());
    const colors = [];
    for (let k = 0; k < colorBytes.length; k += 3) colors.push([colorBytes[k], colorBytes[k + 1], colorBytes[k + 2]]);
    const rangeBytes = new Uint8Array(memory, reader.tlbw_ranges(), 4 * reader.tlbw_range_count());
    const ranges = [];
    for (let k = 0; k < rangeBytes.length; k += 4) {
      ranges.push({
        direction: rangeBytes[k] === 0 ? 'forwards' : 'backwards',
        period: rangeBytes[k + 1],
        first: rangeBytes[k + 2],
        length: rangeBytes[k + 3],
      });
    }
    const base = frames[0];
    return {
      frames,
      width: this.#width,
      height: this.#height,
      hotSpot: { x: base && this.#width > 0 ? base.xDisp : 0, y: base && this.#height > 0 ? base.yDisp : 0 },
      paletteStart: reader.tlbw_palette_start(),
      colors,
      ranges,
    };
  }

  #loaded() {
    if (!this.#open) throw new Error('no library is loaded');
  }

  // The picture's size: frame 1's, 0 x 0 for a library of no frames.
  get width() {
    return this.#width;
  }

  get height() {
    return this.#height;
  }

  // The timer event shown.
  get event() {
    return this.#event;
  }

  // The frame shown over the first (from 0; 1 for a library of one frame,
  // which has none).
  get frame() {
    return this.#frame;
  }

  get playing() {
    return this.#playing !== null;
  }

  // Shows timer event `event`, a whole number from 0 to 2^53 - 1, played from
  // event 0 (a later event plays on from the one shown). While playing, the
  // canvas shows it at once and play goes on from there.
  seek(event) {
    this.#loaded();
    if (!Number.isSafeInteger(event) || event < 0 || event > LAST_EVENT)
      throw new RangeError('the event must be a whole number from 0 to 2^53 - 1');
    this.#go(event);
    const playing = this.#playing;
    if (!playing) return;
    playing.origin = performance.now();
    playing.originEvent = event;
    playing.shown();
  }

  #go(event) {
    this.#frame = this.#reader.tlbw_seek(event);
    this.#event = event;
  }

  #pixels() {
    return new Uint8ClampedArray(this.#reader.memory.buffer, this.#reader.tlbw_pixels(), 4 * this.#width * this.#height);
  }

  // The picture at the event shown, a new ImageData (outside a browser an
  // object of the same width, height and data); null when it has no pixels.
  imageData() {
    this.#loaded();
    if (this.#width === 0 || this.#height === 0) return null;
    const data = this.#pixels().slice();
    if (typeof ImageData === 'function') return new ImageData(data, this.#width, this.#height);
    return { width: this.#width, height: this.#height, data, colorSpace: 'srgb' };
  }

  // Draws the event shown on canvas, sized to the picture and shown at
  // `scale` (a whole number) with its pixels kept crisp.
  show(canvas, { scale = 1 } = {}) {
    this.#loaded();
    if (!Number.isInteger(scale) || scale < 1) throw new RangeError('the scale must be a whole number from 1');
    canvas.width = this.#width;
    canvas.height = this.#height;
    if (canvas.style) {
      canvas.style.width = `${this.#width * scale}px`;
      canvas.style.height = `${this.#height * scale}px`;
      canvas.style.imageRendering = 'pixelated';
    }
    const context = canvas.getContext('2d');
    const image = this.#width > 0 && this.#height > 0 ? context.createImageData(this.#width, this.#height) : null;
    const paint = () => {
      if (!image) return;
      image.data.set(this.#pixels());
      context.putImageData(image, 0, 0);
    };
    paint();
    return paint;
  }

  // Plays on canvas from the event shown at the file's pace: each animation
  // frame shows the event that the time since the start has reached, however
  // many callbacks came. Paused while the page is hidden, going on from where
  // it was when it shows again. onEvent(event, frame) follows every event
  // shown. Stops what played before.
  play(canvas, { scale = 1, onEvent = null } = {}) {
    this.stop();
    const paint = this.show(canvas, { scale });
    const page = typeof document !== 'undefined' ? document : null;
    const playing = { request: 0, origin: 0, originEvent: 0, visibility: null, shown: null };
    playing.shown = () => {
      paint();
      if (onEvent) onEvent(this.#event, this.#frame);
    };
    const tick = () => {
      const elapsed = Math.max(0, performance.now() - playing.origin);
      const due = Math.min(LAST_EVENT, playing.originEvent + Math.floor(elapsed / EVENT_MS));
      playing.request = requestAnimationFrame(tick);
      if (due === this.#event) return;
      this.#go(due);
      playing.shown();
    };
    const start = () => {
      playing.origin = performance.now();
      playing.originEvent = this.#event;
      playing.request = requestAnimationFrame(tick);
    };
    playing.visibility = () => {
      if (page.hidden) {
        cancelAnimationFrame(playing.request);
        playing.request = 0;
      } else if (playing.request === 0) {
        start();
      }
    };
    this.#playing = playing;
    if (onEvent) onEvent(this.#event, this.#frame);
    if (page) page.addEventListener('visibilitychange', playing.visibility);
    if (!page || !page.hidden) start();
  }

  // Stops playing; the canvas keeps the event shown last.
  stop() {
    const playing = this.#playing;
    if (!playing) return;
    this.#playing = null;
    if (playing.request) cancelAnimationFrame(playing.request);
    if (typeof document !== 'undefined') document.removeEventListener('visibilitychange', playing.visibility);
  }
}
