/**
 * What a page does with the camera, seen from inside it: an init script wraps
 * `getUserMedia` and records every request with the stream it gave, so a test
 * can tell whether any track is still live after the page is done with the
 * camera, and records when the page took each picture of a video. It can
 * also hold each request back, so that the page closes what asked for the
 * camera while the camera is still starting, or take the media-device
 * interface away, as a web view without camera access has none.
 */
import type { BrowserContext, Page } from 'playwright-core';

export interface CameraWatchOptions {
  /** Each request waits until the test lets the camera start (`releaseCamera`), however long the test takes to get there. */
  held?: boolean;
  /** `navigator.mediaDevices` is undefined. */
  withoutMediaDevices?: boolean;
}

export interface CameraRequest {
  constraints: MediaStreamConstraints | null;
  /** When the page asked, in the page's `performance.now()` milliseconds. */
  askedAt: number;
  /** When the stream came; null while pending or after a refusal. */
  streamAt: number | null;
  /** The refusal's name ("NotAllowedError"…), else null. */
  error: string | null;
  /** The stream's tracks and whether each is still "live" or "ended". */
  tracks: { kind: string; state: string }[];
}

export async function watchCamera(context: BrowserContext, options: CameraWatchOptions = {}): Promise<void> {
  // Plain source: see the note on functions handed to the page in README.md.
  await context.addInitScript({
    content: `(() => {
      const options = ${JSON.stringify(options)};
      if (options.withoutMediaDevices) {
        Object.defineProperty(Navigator.prototype, 'mediaDevices', { configurable: true, get: () => undefined });
        return;
      }
      const requests = [];
      Object.defineProperty(window, '__korvelCameraRequests', { value: requests });
      // When the page took each picture of a video: a frame of it, a bitmap, or drawn to a canvas.
      const framesRead = [];
      Object.defineProperty(window, '__korvelVideoFramesRead', { value: framesRead });
      const drawImage = CanvasRenderingContext2D.prototype.drawImage;
      CanvasRenderingContext2D.prototype.drawImage = function (source, ...rest) {
        if (source instanceof HTMLVideoElement) framesRead.push(performance.now());
        return drawImage.call(this, source, ...rest);
      };
      const createImageBitmap = window.createImageBitmap;
      window.createImageBitmap = function (source, ...rest) {
        if (source instanceof HTMLVideoElement) framesRead.push(performance.now());
        return createImageBitmap.call(this, source, ...rest);
      };
      if (typeof VideoFrame === 'function') {
        const PageVideoFrame = VideoFrame;
        window.VideoFrame = class extends PageVideoFrame {
          constructor(source, ...rest) {
            if (source instanceof HTMLVideoElement) framesRead.push(performance.now());
            super(source, ...rest);
          }
        };
      }
      const waiting = [];
      Object.defineProperty(window, '__korvelReleaseCamera', { value: () => {
        options.held = false;
        for (const release of waiting.splice(0)) release();
      } });
      const getUserMedia = MediaDevices.prototype.getUserMedia;
      MediaDevices.prototype.getUserMedia = async function (constraints) {
        const request = { constraints: constraints === undefined ? null : JSON.parse(JSON.stringify(constraints)),
          askedAt: performance.now(), streamAt: null, error: null, stream: null };
        requests.push(request);
        if (options.held) await new Promise((release) => waiting.push(release));
        try {
          request.stream = await getUserMedia.call(this, constraints);
          request.streamAt = performance.now();
          return request.stream;
        } catch (error) {
          request.error = error && error.name ? error.name : String(error);
          throw error;
        }
      };
    })();`,
  });
}

/** Lets the camera requests held back (the `held` option) go on to the browser, and those to come through at once. */
export async function releaseCamera(page: Page): Promise<void> {
  await page.evaluate(() => (window as unknown as { __korvelReleaseCamera: () => void }).__korvelReleaseCamera());
}

/** The page's camera requests so far, oldest first. */
export function cameraRequests(page: Page): Promise<CameraRequest[]> {
  return page.evaluate(() => {
    const requests = (window as unknown as { __korvelCameraRequests?: (CameraRequest & { stream: MediaStream | null })[] })
      .__korvelCameraRequests;
    if (!requests) throw new Error('the camera is not watched: open the client with the cameraWatch option');
    return requests.map(({ stream, ...request }) => ({
      ...request,
      tracks: stream ? stream.getTracks().map((track) => ({ kind: track.kind, state: track.readyState })) : [],
    }));
  });
}

/** When the page took each picture of a video so far (its reader's pictures), in its `performance.now()` milliseconds. */
export function videoFramesRead(page: Page): Promise<number[]> {
  return page.evaluate(() => [...((window as unknown as { __korvelVideoFramesRead?: number[] }).__korvelVideoFramesRead ?? [])]);
}

/** The tracks still live among all the page's streams. */
export async function liveTracks(page: Page): Promise<number> {
  const requests = await cameraRequests(page);
  return requests.flatMap((request) => request.tracks).filter((track) => track.state === 'live').length;
}

/** Waits (within a bound) until every track the page was given has ended, and says how many stay live. */
export async function liveTracksOnceSettled(page: Page, timeout = 10_000): Promise<number> {
  await page
    .waitForFunction(
      () => {
        const requests = (window as unknown as { __korvelCameraRequests: { stream: MediaStream | null; error: string | null }[] })
          .__korvelCameraRequests;
        // A request still pending counts as not settled: its stream may yet come, and must then be stopped.
        return requests.every((request) =>
          request.stream ? request.stream.getTracks().every((track) => track.readyState === 'ended') : request.error !== null,
        );
      },
      undefined,
      { timeout },
    )
    .catch(() => undefined);
  return liveTracks(page);
}

/** Waits until the page has asked for the camera `count` times, answered or not. */
export async function cameraAsked(page: Page, count = 1, timeout = 10_000): Promise<void> {
  await page.waitForFunction(
    (wanted) => ((window as unknown as { __korvelCameraRequests?: unknown[] }).__korvelCameraRequests ?? []).length >= wanted,
    count,
    { timeout },
  );
}

/** Waits until `count` requests have been answered (a stream or a refusal), then gives them all. */
export async function settledCameraRequests(page: Page, count = 1, timeout = 10_000): Promise<CameraRequest[]> {
  await page.waitForFunction(
    (wanted) => {
      const requests = (window as unknown as { __korvelCameraRequests?: { streamAt: number | null; error: string | null }[] })
        .__korvelCameraRequests;
      return (requests ?? []).filter((request) => request.streamAt !== null || request.error !== null).length >= wanted;
    },
    count,
    { timeout },
  );
  return cameraRequests(page);
}
