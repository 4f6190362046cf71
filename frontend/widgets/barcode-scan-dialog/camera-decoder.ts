/*
 * The camera loop, loaded on the first camera start only: it plays the camera
 * into the dialog's video and takes a picture of it every half second, which
 * the reader's worker reads on a thread of its own, so that keys typed in the
 * dialog (a hand-held reader types its codes) and the page's drawing never
 * wait for a reading. Where the web view cannot start the worker, the page
 * reads each picture itself, in slices of a few milliseconds.
 */
import type { CameraCodeReader, CameraControls, FrameCallback } from './barcode-reader';
import type { FrameAnswer, FrameReaderStart, FrameRequest, Picture } from './frame-reader';

/** Between two frames, after a code as after none. */
const FRAME_INTERVAL_MS = 500;
/** How long a camera may take to give its first frame before starting fails. */
const PLAY_TIMEOUT_MS = 5000;

/** How long the worker may take to read its first picture before the page reads in slices instead. */
const WORKER_START_MS = 5000;

/** Reads a camera picture: the code's text, or null when it shows none; rejects when reading fails. */
interface PictureReader {
  read(picture: Picture): Promise<string | null>;
}

/** Hands each picture to the worker and matches its answers to them: two dialogs' loops may share it. */
class WorkerReader implements PictureReader {
  private sent = 0;
  private readonly waiting = new Map<number, { resolve(code: string | null): void; reject(error: unknown): void }>();

  constructor(
    private readonly worker: Worker,
    private readonly lost: () => void,
  ) {
    worker.addEventListener('message', ({ data }: MessageEvent<FrameAnswer>) => {
      const waiter = this.waiting.get(data.id);
      if (!waiter) return;
      this.waiting.delete(data.id);
      if ('fault' in data) waiter.reject(new Error(data.fault));
      else waiter.resolve(data.code);
    });
    // Its script did not load, or it stopped: every picture still out fails.
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      this.worker.terminate();
      this.lost();
      const error = new Error(event.message || "the camera reader's worker stopped");
      for (const waiter of this.waiting.values()) waiter.reject(error);
      this.waiting.clear();
    });
  }

  read(picture: Picture): Promise<string | null> {
    return new Promise((resolve, reject) => {
      const id = ++this.sent;
      this.waiting.set(id, { resolve, reject });
      try {
        this.worker.postMessage({ id, picture } satisfies FrameRequest, [picture]);
      } catch (error) {
        this.waiting.delete(id);
        picture.close();
        reject(error);
      }
    });
  }
}

/**
 * The worker, once it has read a first, blank picture: its script loaded
 * under the page's policy, then the reader through the module the page names
 * to it, a bitmap crossed to it and it could read one.
 */
async function workerReader(): Promise<PictureReader> {
  const { frameReaderModuleAddress } = await import('./frame-reader-module');
  let started = false;
  const worker = new Worker(new URL('./frame-reader.worker', import.meta.url), { type: 'module' });
  worker.postMessage({ readerModule: frameReaderModuleAddress } satisfies FrameReaderStart);
  // A worker lost later is started again at the next camera start.
  const reader = new WorkerReader(worker, () => {
    if (started) forgetReader();
  });
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    const late = new Promise<never>((_resolve, reject) => {
      timer = setTimeout(() => reject(new Error("the camera reader's worker did not answer")), WORKER_START_MS);
    });
    const blank = document.createElement('canvas');
    blank.width = blank.height = 1;
    await Promise.race([pictureOf(blank).then((picture) => reader.read(picture)), late]);
  } catch (error) {
    worker.terminate();
    throw error;
  } finally {
    clearTimeout(timer);
  }
  started = true;
  return reader;
}

/** The page reading each picture itself, in slices of its thread, with ZXing loaded into the page for it. */
async function slicedReader(): Promise<PictureReader> {
  const { loadFrameReader } = await import('./frame-reader-module');
  const { frameOf, readInSlices, readingOf } = await loadFrameReader();
  const canvas = document.createElement('canvas');
  return { read: (picture) => readInSlices(readingOf(frameOf(picture, canvas))) };
}

/** The page's one picture reader, chosen at the first camera start. */
let pictureReader: Promise<PictureReader> | undefined;

function readerOfPictures(): Promise<PictureReader> {
  if (!pictureReader) {
    const chosen = workerReader().catch(() => slicedReader());
    pictureReader = chosen;
    // Neither could be had (the slices' script did not load): tried again at the next start.
    chosen.catch(() => {
      if (pictureReader === chosen) forgetReader();
    });
  }
  return pictureReader;
}

function forgetReader(): void {
  pictureReader = undefined;
}

/** A picture of what `source` shows now, to hand to a reader. */
async function pictureOf(source: HTMLVideoElement | HTMLCanvasElement): Promise<Picture> {
  return typeof VideoFrame === 'function' ? new VideoFrame(source, { timestamp: 0 }) : createImageBitmap(source);
}

/** The camera's picture now, read. A picture the video cannot give yet shows no code. */
async function readPicture(video: HTMLVideoElement, reader: PictureReader): Promise<string | null> {
  let picture: Picture;
  try {
    picture = await pictureOf(video);
  } catch {
    return null;
  }
  return reader.read(picture);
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
  async decodeFromConstraints(constraints: MediaStreamConstraints, video: HTMLVideoElement, callback: FrameCallback): Promise<CameraControls> {
    // The reader starts while the camera does; its failure is the start's, once the camera is up.
    const reader = readerOfPictures();
    reader.catch(() => undefined);
    const stream = await navigator.mediaDevices.getUserMedia(constraints);
    try {
      await play(video, stream);
      return this.scan(video, stream, await reader, callback);
    } catch (error) {
      release(video, stream);
      throw error;
    }
  }

  private scan(video: HTMLVideoElement, stream: MediaStream, reader: PictureReader, callback: FrameCallback): CameraControls {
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
    const readFrame = async () => {
      if (stopped) return;
      try {
        const code = await readPicture(video, reader);
        // Stopped while the picture was read: its code, if any, is nobody's.
        if (stopped) return;
        if (code === null) callback(undefined, new Error('no code in the picture'), controls);
        else callback({ getText: () => code }, undefined, controls);
      } catch (error) {
        if (stopped) return;
        // A fault, not a picture without a code: reading stops, the camera with it.
        callback(undefined, error, controls);
        controls.stop();
        return;
      }
      if (!stopped) timer = setTimeout(readFrame, FRAME_INTERVAL_MS);
    };
    // The first picture is taken on the next task, so that the dialog has its
    // controls, and says it is scanning, as soon as the camera plays.
    timer = setTimeout(readFrame, 0);
    return controls;
  }
}
