import { Injectable } from '@angular/core';

/** Stops the camera and the decoding; its tracks end only through this. */
export interface CameraControls {
  stop(): void;
}

/** A code read from a frame. */
export interface DecodedCode {
  getText(): string;
}

/**
 * Called for every frame: with a result when the frame held a code, else
 * with the error of a frame without one, which means nothing.
 */
export type FrameCallback = (result: DecodedCode | undefined, error: unknown, controls: CameraControls) => void;

/** What the scan dialog needs of a camera reader. */
export interface CameraCodeReader {
  /**
   * Opens the camera into the video element and decodes frame after frame.
   * The first frames can be decoded, and the callback called, before the
   * promise resolves with the controls.
   */
  decodeFromConstraints(constraints: MediaStreamConstraints, video: HTMLVideoElement, callback: FrameCallback): Promise<CameraControls>;
}

type ReaderModules = [typeof import('@zxing/browser'), typeof import('@zxing/library')];

/**
 * Hands out camera readers. The reader's modules (about half a megabyte) are
 * fetched on the first camera start only, never at client start; a failed
 * fetch is tried again at the next start.
 */
@Injectable({ providedIn: 'root' })
export class BarcodeReaderLoader {
  private modules: Promise<ReaderModules> | undefined;

  async load(): Promise<CameraCodeReader> {
    this.modules ??= Promise.all([import('@zxing/browser'), import('@zxing/library')]);
    let browser: ReaderModules[0];
    let library: ReaderModules[1];
    try {
      [browser, library] = await this.modules;
    } catch (error) {
      this.modules = undefined;
      throw error;
    }
    const { BarcodeFormat, DecodeHintType } = library;
    // Boxes carry EAN-13, EAN-8 or UPC-A, and often a Data Matrix with the
    // batch; GS1-128 and appointment tickets are Code 128.
    const hints = new Map<import('@zxing/library').DecodeHintType, unknown>([
      [
        DecodeHintType.POSSIBLE_FORMATS,
        [BarcodeFormat.EAN_13, BarcodeFormat.EAN_8, BarcodeFormat.UPC_A, BarcodeFormat.DATA_MATRIX, BarcodeFormat.CODE_128],
      ],
      [DecodeHintType.TRY_HARDER, true],
    ]);
    return new browser.BrowserMultiFormatReader(hints);
  }
}
