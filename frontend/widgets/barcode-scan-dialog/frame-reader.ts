/*
 * Reading one camera picture for a code, in steps short enough to leave the
 * thread to other work between them. The reader's worker runs the steps one
 * after the other; a page whose web view cannot start the worker runs them in
 * slices of its own thread. Both load this module, one chunk, through
 * `frame-reader-module`. It takes each of ZXing's readers from its own
 * module: the library's index and its browser package name every reader and
 * writer of every format, and the bundler cannot leave the unused ones out,
 * which made this code four times larger.
 */
import BarcodeFormat from '@zxing/library/es2015/core/BarcodeFormat';
import BinaryBitmap from '@zxing/library/es2015/core/BinaryBitmap';
import HybridBinarizer from '@zxing/library/es2015/core/common/HybridBinarizer';
import BitArray from '@zxing/library/es2015/core/common/BitArray';
import DataMatrixReader from '@zxing/library/es2015/core/datamatrix/DataMatrixReader';
import DecodeHintType from '@zxing/library/es2015/core/DecodeHintType';
import InvertedLuminanceSource from '@zxing/library/es2015/core/InvertedLuminanceSource';
import LuminanceSource from '@zxing/library/es2015/core/LuminanceSource';
import Code128Reader from '@zxing/library/es2015/core/oned/Code128Reader';
import MultiFormatUPCEANReader from '@zxing/library/es2015/core/oned/MultiFormatUPCEANReader';
import type OneDReader from '@zxing/library/es2015/core/oned/OneDReader';

// Boxes carry EAN-13, EAN-8 or UPC-A, and often a Data Matrix with the batch;
// GS1-128 and appointment tickets are Code 128.
const HINTS = new Map<DecodeHintType, unknown>([
  [
    DecodeHintType.POSSIBLE_FORMATS,
    [BarcodeFormat.EAN_13, BarcodeFormat.EAN_8, BarcodeFormat.UPC_A, BarcodeFormat.DATA_MATRIX, BarcodeFormat.CODE_128],
  ],
  [DecodeHintType.TRY_HARDER, true],
]);

/** A frame's grey levels, row after row; a bar code standing upright is read from the frame turned a quarter. */
export class FrameLuminance extends LuminanceSource {
  constructor(
    private readonly grey: Uint8ClampedArray,
    width: number,
    height: number,
  ) {
    super(width, height);
  }

  /** The grey of each RGBA pixel, weighted as the eye sees it; a transparent pixel is white. */
  static fromRgba(rgba: Uint8ClampedArray, width: number, height: number): FrameLuminance {
    const grey = new Uint8ClampedArray(width * height);
    for (let pixel = 0, at = 0; pixel < grey.length; pixel++, at += 4) {
      grey[pixel] = rgba[at + 3] === 0 ? 0xff : (306 * rgba[at] + 601 * rgba[at + 1] + 117 * rgba[at + 2] + 0x200) >> 10;
    }
    return new FrameLuminance(grey, width, height);
  }

  getRow(y: number, row?: Uint8ClampedArray): Uint8ClampedArray {
    const width = this.getWidth();
    const start = y * width;
    const wanted = row && row.length >= width ? row : new Uint8ClampedArray(width);
    wanted.set(this.grey.subarray(start, start + width));
    return wanted;
  }

  getMatrix(): Uint8ClampedArray {
    return this.grey;
  }

  invert(): LuminanceSource {
    return new InvertedLuminanceSource(this);
  }

  override isRotateSupported(): boolean {
    return true;
  }

  override rotateCounterClockwise(): LuminanceSource {
    const width = this.getWidth();
    const height = this.getHeight();
    const turned = new Uint8ClampedArray(width * height);
    // The top row becomes the left column, read from the bottom up.
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        turned[(width - 1 - x) * height + y] = this.grey[y * width + x];
      }
    }
    return new FrameLuminance(turned, height, width);
  }
}

/**
 * A camera picture: a frame of the video where the web view has them (taking
 * one copies no pixel on the page's thread), else a bitmap of it.
 */
export type Picture = VideoFrame | ImageBitmap;

/** A canvas to read a picture's pixels from: an offscreen one in the worker, the page's own elsewhere. */
export type PictureCanvas = OffscreenCanvas | HTMLCanvasElement;

/** The grey levels of a camera picture, drawn into `canvas` to read them; the picture is released. */
export function frameOf(picture: Picture, canvas: PictureCanvas): FrameLuminance {
  const [width, height] = 'displayWidth' in picture ? [picture.displayWidth, picture.displayHeight] : [picture.width, picture.height];
  try {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const context = canvas.getContext('2d', { willReadFrequently: true }) as OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D | null;
    if (!context) throw new Error('no canvas to read the pictures from');
    context.drawImage(picture, 0, 0);
    return FrameLuminance.fromRgba(context.getImageData(0, 0, width, height).data, width, height);
  } finally {
    picture.close();
  }
}

/** The worker's first message: the address of the module it loads the reader through (`frame-reader-module`). */
export interface FrameReaderStart {
  readerModule: string;
}

/** A picture handed to the reader's worker, with the number its answer carries. */
export interface FrameRequest {
  id: number;
  picture: Picture;
}

/** The worker's answer: the code read (null for none), or why the reading failed. */
export type FrameAnswer = { id: number; code: string | null } | { id: number; fault: string };

/** Reads a picture's code in steps: each `next` runs one, and the last gives the code's text, or null when there is none. */
export type FrameReading = Generator<void, string | null, void>;

/**
 * The five formats of the medication boxes and tickets. Trying harder, the
 * two-dimensional reader goes first and the bar codes, with their slower
 * search over rows and the turned frame, last. The bar codes' search is
 * ZXing's own (every row from the middle outwards, each also read
 * backwards; then the frame turned a quarter to the left, searched the same
 * way), a row at a time, each row tried as a product code, then as a
 * Code 128.
 */
export function* readingOf(frame: FrameLuminance): FrameReading {
  const image = new BinaryBitmap(new HybridBinarizer(frame));
  try {
    // The two-dimensional reader's black and white picture, made once for it.
    image.getBlackMatrix();
  } catch {
    // Too small to make one: the reader below says the same.
  }
  yield;
  try {
    return new DataMatrixReader().decode(image, HINTS).getText();
  } catch {
    // Not this format: the bar codes may be there.
  }
  yield;
  const readers: OneDReader[] = [new MultiFormatUPCEANReader(HINTS), new Code128Reader()];
  const upright = yield* rowsOf(image, readers);
  if (upright !== null) return upright;
  yield;
  return yield* rowsOf(image.rotateCounterClockwise(), readers);
}

/** The rows of `image` searched for a bar code, one row a step. */
function* rowsOf(image: BinaryBitmap, readers: OneDReader[]): FrameReading {
  const width = image.getWidth();
  const height = image.getHeight();
  // Every row when trying harder, the nearest first.
  const rowStep = Math.max(1, height >> 8);
  const middle = Math.trunc(height / 2);
  let row = new BitArray(width);
  for (let x = 0; x < height; x++) {
    const stepsAway = Math.trunc((x + 1) / 2);
    const rowNumber = middle + rowStep * ((x & 1) === 0 ? stepsAway : -stepsAway);
    if (rowNumber < 0 || rowNumber >= height) break;
    let read: string | null = null;
    try {
      row = image.getBlackRow(rowNumber, row);
      read = codeInRow(rowNumber, row, readers);
      if (read === null) {
        // A code upside down reads from the other end.
        row.reverse();
        read = codeInRow(rowNumber, row, readers);
      }
    } catch {
      // No black point in this row: nothing to read in it.
    }
    if (read !== null) return read;
    yield;
  }
  return null;
}

function codeInRow(rowNumber: number, row: BitArray, readers: OneDReader[]): string | null {
  for (const reader of readers) {
    try {
      return reader.decodeRow(rowNumber, row, HINTS).getText();
    } catch {
      // The next format may read the row.
    }
  }
  return null;
}

/** The whole reading at once, on a thread that has nothing else to do. */
export function readAtOnce(reading: FrameReading): string | null {
  for (;;) {
    const step = reading.next();
    if (step.done) return step.value;
  }
}

/** How long one slice of a reading may hold the page's thread. */
const SLICE_MS = 8;

/**
 * The reading in slices of the page's thread, each a task of its own: a
 * slice runs steps for a few milliseconds, then leaves the thread to the
 * page (keys, drawing) until a later task. The first waits too, as the
 * picture's pixels were just read in the task that calls.
 */
export async function readInSlices(reading: FrameReading): Promise<string | null> {
  for (;;) {
    await new Promise((later) => setTimeout(later));
    const end = performance.now() + SLICE_MS;
    do {
      const step = reading.next();
      if (step.done) return step.value;
    } while (performance.now() < end);
  }
}
