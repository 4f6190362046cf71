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

/**
 * Hands out camera readers. The camera loop's module is fetched on the first
 * camera start only, never at client start, and starts the reader's worker
 * (ZXing's readers of the five formats) then; a failed fetch is tried again
 * at the next start.
 */
@Injectable({ providedIn: 'root' })
export class BarcodeReaderLoader {
  private module: Promise<typeof import('./camera-decoder')> | undefined;

  async load(): Promise<CameraCodeReader> {
    this.module ??= import('./camera-decoder');
    try {
      const { CameraDecoder } = await this.module;
      return new CameraDecoder();
    } catch (error) {
      this.module = undefined;
      throw error;
    }
  }
}
