/**
 * Codes for Chromium's fake camera: each drawn with bwip-js into a one-frame
 * 640 x 480 video that the camera shows in a loop, and the text the client's
 * reader gives for it. A page test that scans by camera needs one line:
 *
 *     openAs(browser, 'pharmacist', '/pharmacy', { camera: await cameraShowing(ean13('3400936403114')) })
 *
 * The videos are written at test time into a temporary folder of the test
 * process, removed when the process ends.
 */
import { mkdtempSync, rmSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import bwipjs from 'bwip-js/node';
import { PNG } from 'pngjs';

export const FRAME_WIDTH = 640;
export const FRAME_HEIGHT = 480;

/** The group separator, which a GS1 Data Matrix reads as its FNC1. */
export const GS = '\u001d';

export interface CameraCode {
  /** The bwip-js symbology. */
  bcid: 'ean13' | 'ean8' | 'upca' | 'code128' | 'gs1-128' | 'gs1datamatrix';
  /** What bwip-js draws: digits, or GS1 elements as "(01)…(17)…". */
  text: string;
  /** The text the reader answers for it. */
  read: string;
  /** bwip-js drawing options: pixels per module, a bar code's height in millimetres, and a turn ("L": a quarter to the left). */
  drawing: { scale: number; height?: number; rotate?: 'L' };
}

/** An EAN-13 product code, its 13 digits with the check digit. */
export function ean13(gtin: string): CameraCode {
  if (!/^\d{13}$/.test(gtin)) throw new Error(`an EAN-13 has 13 digits, not "${gtin}"`);
  return { bcid: 'ean13', text: gtin, read: gtin, drawing: { scale: 3, height: 20 } };
}

/** An EAN-8 product code, its 8 digits with the check digit. */
export function ean8(gtin: string): CameraCode {
  if (!/^\d{8}$/.test(gtin)) throw new Error(`an EAN-8 has 8 digits, not "${gtin}"`);
  return { bcid: 'ean8', text: gtin, read: gtin, drawing: { scale: 3, height: 20 } };
}

/** A UPC-A product code, its 12 digits with the check digit, read as those 12 (not as an EAN-13 with a leading 0). */
export function upcA(gtin: string): CameraCode {
  if (!/^\d{12}$/.test(gtin)) throw new Error(`a UPC-A has 12 digits, not "${gtin}"`);
  return { bcid: 'upca', text: gtin, read: gtin, drawing: { scale: 3, height: 20 } };
}

/** A plain Code 128, such as an appointment ticket's number. */
export function code128(text: string): CameraCode {
  return { bcid: 'code128', text, read: text, drawing: { scale: 2, height: 20 } };
}

/** The same code turned a quarter to the left: a bar code standing upright in the frame. */
export function upright(code: CameraCode): CameraCode {
  return { ...code, drawing: { ...code.drawing, rotate: 'L' } };
}

export interface BoxElements {
  /** The 14-digit GTIN (AI 01). */
  gtin: string;
  /** The expiry as YYMMDD (AI 17); day 00 stands for the month's end. Left out, the code has none. */
  expiry?: string;
  /** The batch number (AI 10). Left out, the code has none. */
  batch?: string;
}

function checkElements({ gtin, expiry }: BoxElements): void {
  if (!/^\d{14}$/.test(gtin)) throw new Error(`a GTIN has 14 digits here, not "${gtin}"`);
  if (expiry !== undefined && !/^\d{6}$/.test(expiry)) throw new Error(`an expiry is YYMMDD, not "${expiry}"`);
}

/** "17270600" as bwip-js takes it, "(17)270600"; nothing for nothing. */
function bracketed(element: string): string {
  return element && `(${element.slice(0, 2)})${element.slice(2)}`;
}

/**
 * A GS1-128 with the GTIN, the expiry and the batch last. The reader drops a
 * Code 128's FNC1, so the batch must end the code to stay readable.
 */
export function gs1_128(elements: BoxElements): CameraCode {
  checkElements(elements);
  const { gtin, expiry, batch } = elements;
  const expiryPart = expiry === undefined ? '' : `17${expiry}`;
  const batchPart = batch === undefined ? '' : `10${batch}`;
  return {
    bcid: 'gs1-128',
    text: `(01)${gtin}${bracketed(expiryPart)}${bracketed(batchPart)}`,
    read: `01${gtin}${expiryPart}${batchPart}`,
    drawing: { scale: 2, height: 20 },
  };
}

/**
 * A GS1 Data Matrix with the GTIN, the batch, then the expiry. The reader
 * keeps each FNC1 as a group separator: the leading one, and the one that
 * ends the batch.
 */
export function gs1DataMatrix(elements: BoxElements): CameraCode {
  checkElements(elements);
  const { gtin, expiry, batch } = elements;
  const batchPart = batch === undefined ? '' : `10${batch}`;
  const expiryPart = expiry === undefined ? '' : `17${expiry}`;
  // A batch followed by more elements ends with a separator.
  const separator = batchPart && expiryPart ? GS : '';
  return {
    bcid: 'gs1datamatrix',
    text: `(01)${gtin}${bracketed(batchPart)}${bracketed(expiryPart)}`,
    read: `${GS}01${gtin}${batchPart}${separator}${expiryPart}`,
    drawing: { scale: 8 },
  };
}

/** The frame's luma: the code in black on white, centred; white alone without a code. */
async function lumaOf(code: CameraCode | undefined): Promise<Buffer> {
  const luma = Buffer.alloc(FRAME_WIDTH * FRAME_HEIGHT, 255);
  if (!code) return luma;
  const png = PNG.sync.read(
    await bwipjs.toBuffer({ bcid: code.bcid, text: code.text, ...code.drawing }),
  );
  if (png.width > FRAME_WIDTH || png.height > FRAME_HEIGHT) {
    throw new Error(`${code.bcid} "${code.text}" is ${png.width} x ${png.height}, larger than the frame`);
  }
  const left = Math.floor((FRAME_WIDTH - png.width) / 2);
  const top = Math.floor((FRAME_HEIGHT - png.height) / 2);
  for (let y = 0; y < png.height; y++) {
    for (let x = 0; x < png.width; x++) {
      const at = (y * png.width + x) * 4;
      const [red, green, blue, alpha] = [png.data[at], png.data[at + 1], png.data[at + 2], png.data[at + 3]];
      // Over white, as the page behind a transparent pixel would be.
      const grey = 0.299 * red + 0.587 * green + 0.114 * blue;
      luma[(top + y) * FRAME_WIDTH + left + x] = Math.round((grey * alpha + 255 * (255 - alpha)) / 255);
    }
  }
  return luma;
}

/**
 * A one-frame YUV 4:2:0 video, as Chromium's fake camera reads it: the luma
 * plane given, each chroma plane of one value (128 for grey).
 */
export function y4mFrame(luma: Buffer, { width = FRAME_WIDTH, height = FRAME_HEIGHT, u = 128, v = 128 } = {}): Buffer {
  const chroma = (width / 2) * (height / 2);
  return Buffer.concat([
    Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\nFRAME\n`),
    luma,
    Buffer.alloc(chroma, u),
    Buffer.alloc(chroma, v),
  ]);
}

let folder: string | undefined;
let written = 0;

function cameraFolder(): string {
  if (!folder) {
    const made = mkdtempSync(join(tmpdir(), 'korvel-camera-'));
    process.once('exit', () => rmSync(made, { recursive: true, force: true }));
    folder = made;
  }
  return folder;
}

/**
 * Writes the video of `code` (of a white frame without a code when absent)
 * and gives its path, for the `camera` option of a client or a browser.
 */
export async function cameraShowing(code?: CameraCode): Promise<string> {
  const file = join(cameraFolder(), `${code?.bcid ?? 'blank'}-${++written}.y4m`);
  await writeFile(file, y4mFrame(await lumaOf(code)));
  return file;
}
