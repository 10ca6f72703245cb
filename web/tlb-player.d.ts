// Types of tlb-player.js: plays a tile library (*.tlb) through tlb.wasm.

/** The largest library load() takes: 256 MiB, as the native tools. */
export const MAX_LIBRARY_BYTES: number;
/** Milliseconds of one timer event. */
export const EVENT_MS: number;
/** Timer events from one frame to the next. */
export const STEP_EVENTS: number;
/** TlbError code of a library larger than MAX_LIBRARY_BYTES. */
export const TOO_LARGE: number;
/** TlbError code of a library whose picture does not fit in memory. */
export const NO_MEMORY: number;

/** A library the reader refuses. */
export class TlbError extends Error {
  /** The reader's TLB_E_* code (negative), or TOO_LARGE or NO_MEMORY. */
  readonly code: number;
  /** The reader's reason, such as "data too short". */
  readonly message: string;
}

/** A frame as the reader tells it; a reference is resolved to the frame it shows. */
export interface TlbFrame {
  width: number;
  height: number;
  xDisp: number;
  yDisp: number;
  /** 16 planar, 18 run-length, 21 mapped, 23 delta, 25 a reference to a reference. */
  method: number;
  /** The frame whose pixels it shows, from 0. */
  shown: number;
}

/** A colour-cycling range as stored. */
export interface TlbRange {
  direction: 'forwards' | 'backwards';
  /** Timer events between two steps; 0 is off. */
  period: number;
  /** Hardware colour of the range's first colour. */
  first: number;
  length: number;
}

/** What load() tells of a library. */
export interface TlbFacts {
  frames: TlbFrame[];
  /** The picture's size: frame 1's, 0 x 0 for a library of no frames. */
  width: number;
  height: number;
  /** Frame 1's hot spot: where every frame's hot spot lies in the picture. */
  hotSpot: { x: number; y: number };
  /** Hardware colour of colors[0]. */
  paletteStart: number;
  /** 8-bit red, green, blue of each library colour, up to hardware colour 255. */
  colors: [number, number, number][];
  ranges: TlbRange[];
}

/** The picture outside a browser, where there is no ImageData. */
export interface TlbImage {
  width: number;
  height: number;
  data: Uint8ClampedArray;
  colorSpace: 'srgb';
}

export interface TlbShowOptions {
  /** Every pixel as scale x scale pixels of the page, a whole number (default 1). */
  scale?: number;
}

export interface TlbPlayOptions extends TlbShowOptions {
  /** Called with every event shown, and the frame shown over the first. */
  onEvent?: ((event: number, frame: number) => void) | null;
}

export type TlbWasmSource = BufferSource | WebAssembly.Module | Response | string | URL;

export class TlbPlayer {
  /** A player with a reader of its own, from tlb.wasm (by default the one beside the module). */
  static create(wasm?: TlbWasmSource): Promise<TlbPlayer>;
  private constructor();
  /** Stops playing, reads a library and shows event 0; throws a TlbError for a file the reader refuses. */
  load(bytes: ArrayBuffer | ArrayBufferView): TlbFacts;
  readonly width: number;
  readonly height: number;
  /** The timer event shown. */
  readonly event: number;
  /** The frame shown over the first, from 0. */
  readonly frame: number;
  readonly playing: boolean;
  /** Shows timer event `event`, a whole number from 0 to 2^53 - 1, as played from event 0; play goes on from it. */
  seek(event: number): void;
  /** The picture at the event shown, 8-bit RGBA, colour 0 transparent; null when it has no pixels. */
  imageData(): ImageData | TlbImage | null;
  /** Sizes canvas to the picture and draws the event shown; returns a function that draws it again. */
  show(canvas: HTMLCanvasElement | OffscreenCanvas, options?: TlbShowOptions): () => void;
  /** Plays on canvas at 10 ms an event from the event shown; paused while the page is hidden. */
  play(canvas: HTMLCanvasElement | OffscreenCanvas, options?: TlbPlayOptions): void;
  /** Stops playing; the canvas keeps its picture. */
  stop(): void;
}
