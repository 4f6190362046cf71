/*
 * The camera reader, loaded on the first camera start only. It takes each of
 * ZXing's readers from its own module: the library's index and its browser
 * package name every reader and writer of every format, and the bundler
 * cannot leave the unused ones out, which made this chunk four times larger.
 */
import BarcodeFormat from '@zxing/library/es2015/core/BarcodeFormat';
import BinaryBitmap from '@zxing/library/es2015/core/BinaryBitmap';
import ChecksumException from '@zxing/library/es2015/core/ChecksumException';
import HybridBinarizer from '@zxing/library/es2015/core/common/HybridBinarizer';
import BitArray from '@zxing/library/es2015/core/common/BitArray';
import DataMatrixReader from '@zxing/library/es2015/core/datamatrix/DataMatrixReader';
import DecodeHintType from '@zxing/library/es2015/core/DecodeHintType';
import FormatException from '@zxing/library/es2015/core/FormatException';
import InvertedLuminanceSource from '@zxing/library/es2015/core/InvertedLuminanceSource';
import LuminanceSource from '@zxing/library/es2015/core/LuminanceSource';
import NotFoundException from '@zxing/library/es2015/core/NotFoundException';
import Code128Reader from '@zxing/library/es2015/core/oned/Code128Reader';
import MultiFormatUPCEANReader from '@zxing/library/es2015/core/oned/MultiFormatUPCEANReader';
import OneDReader from '@zxing/library/es2015/core/oned/OneDReader';
import type Reader from '@zxing/library/es2015/core/Reader';
import type Result from '@zxing/library/es2015/core/Result';

import type { CameraCodeReader, CameraControls, FrameCallback } from './barcode-reader';

// Boxes carry EAN-13, EAN-8 or UPC-A, and often a Data Matrix with the batch;
// GS1-128 and appointment tickets are Code 128.
const HINTS = new Map<DecodeHintType, unknown>([
  [
    DecodeHintType.POSSIBLE_FORMATS,
    [BarcodeFormat.EAN_13, BarcodeFormat.EAN_8, BarcodeFormat.UPC_A, BarcodeFormat.DATA_MATRIX, BarcodeFormat.CODE_128],
  ],
  [DecodeHintType.TRY_HARDER, true],
]);

/** Each scanned row tried as a product code, then as a Code 128. */
class LinearCodeReader extends OneDReader {
  private readonly readers: OneDReader[] = [new MultiFormatUPCEANReader(HINTS), new Code128Reader()];

  override decodeRow(rowNumber: number, row: BitArray, hints?: Map<DecodeHintType, unknown>): Result {
    for (const reader of this.readers) {
      try {
        return reader.decodeRow(rowNumber, row, hints);
      } catch {
        // The next format may read the row.
      }
    }
    throw new NotFoundException();
  }

  override reset(): void {
    for (const reader of this.readers) reader.reset();
  }
}

/**
 * The five formats of the medication boxes and tickets. Trying harder, the
 * two-dimensional reader goes first and the bar codes, with their slower
 * search over rows and the turned frame, last.
 */
export class MedicationCodeReader implements Reader {
  private readonly readers: Reader[] = [new DataMatrixReader(), new LinearCodeReader()];

  decode(image: BinaryBitmap): Result {
    for (const reader of this.readers) {
      try {
        return reader.decode(image, HINTS);
      } catch {
        // Not this format: the next reader may find one.
      }
    }
    throw new NotFoundException();
  }

  reset(): void {
    for (const reader of this.readers) reader.reset();
  }
}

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

/** Between two frames, after a code as after none. */
const FRAME_INTERVAL_MS = 500;
/** How long a camera may take to give its first frame before starting fails. */
const PLAY_TIMEOUT_MS = 5000;

function isNothingRead(error: unknown): boolean {
  return error instanceof NotFoundException || error instanceof ChecksumException || error instanceof FormatException;
}

/** Plays the stream in the element; a video that cannot start yet is tried again once it can. */
async function play(video: HTMLVideoElement, stream: MediaStream): Promise<void> {
  video.setAttribute('autoplay', 'true');
  video.setAttribute('muted', 'true');
  video.setAttribute('playsinline', 'true');
  video.srcObject = stream;
  let late: ReturnType<typeof setTimeout> | undefined;
  const waited = new Promise<'late'>(resolve => (late = setTimeout(() => resolve('late'), PLAY_TIMEOUT_MS)));
  const outcome = await Promise.race([video.play().then(() => 'playing' as const, () => 'refused' as const), waited]);
  clearTimeout(late);
  if (outcome === 'playing') return;
  if (outcome === 'late') {
    // Some web views leave the promise of play() pending while the camera's
    // picture already plays: past the wait, a picture with a size will do.
    if (video.videoWidth > 0) return;
    throw new Error('the camera gave no picture');
  }
  // Not playable yet: wait for the first frames and try again.
  await new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => {
      video.removeEventListener('canplay', retry);
      reject(new Error('the camera gave no picture'));
    }, PLAY_TIMEOUT_MS);
    const retry = () => {
      clearTimeout(timer);
      video.removeEventListener('canplay', retry);
      video.play().then(resolve, reject);
    };
    video.addEventListener('canplay', retry);
  });
}

function release(video: HTMLVideoElement, stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
  video.srcObject = null;
  video.removeAttribute('src');
}

/** Reads codes from the camera into a video element, a frame every half second, until stopped. */
export class CameraDecoder implements CameraCodeReader {
  private readonly reader = new MedicationCodeReader();

  async decodeFromConstraints(constraints: MediaStreamConstraints, video: HTMLVideoElement, callback: FrameCallback): Promise<CameraControls> {
    const stream = await navigator.mediaDevices.getUserMedia(constraints);
    try {
      await play(video, stream);
      return this.scan(video, stream, callback);
    } catch (error) {
      release(video, stream);
      throw error;
    }
  }

  private scan(video: HTMLVideoElement, stream: MediaStream, callback: FrameCallback): CameraControls {
    const width = video.videoWidth;
    const height = video.videoHeight;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) throw new Error('no canvas to read the frames from');

    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const controls: CameraControls = {
      stop: () => {
        if (stopped) return;
        stopped = true;
        clearTimeout(timer);
        release(video, stream);
      },
    };
    const readFrame = () => {
      if (stopped) return;
      try {
        context.drawImage(video, 0, 0);
        const frame = FrameLuminance.fromRgba(context.getImageData(0, 0, width, height).data, width, height);
        const result = this.reader.decode(new BinaryBitmap(new HybridBinarizer(frame)));
        callback(result, undefined, controls);
      } catch (error) {
        callback(undefined, error, controls);
        if (!isNothingRead(error)) {
          // A fault of the page, not a frame without a code: reading stops, the camera with it.
          controls.stop();
          return;
        }
      }
      if (!stopped) timer = setTimeout(readFrame, FRAME_INTERVAL_MS);
    };
    // The first frame is read on the next task, so that the dialog has its
    // controls, and says it is scanning, as soon as the picture plays: a first
    // read of a large frame can take long on a busy machine.
    timer = setTimeout(readFrame, 0);
    return controls;
  }
}
