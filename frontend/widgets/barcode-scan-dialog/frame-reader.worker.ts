/*
 * The camera's reader, on a thread of its own: the page hands it each
 * picture (a frame of the video, or a bitmap of it) and it answers with the
 * code read, or with none, so that the page's thread stays free for keys and
 * drawing while the camera reads. A reading that fails answers with the
 * fault. The page's first message says where the reader's module is: the
 * worker loads the reader the page would load without it, so that the
 * library ships once; it imports nothing of it itself.
 */
import type { FrameAnswer, FrameRequest, FrameReaderStart } from './frame-reader';
import type * as FrameReaderModule from './frame-reader-module';

let reader: ReturnType<typeof FrameReaderModule.loadFrameReader> | undefined;
let canvas: OffscreenCanvas | undefined;

function answer(message: FrameAnswer): void {
  postMessage(message);
}

async function loadReader(address: string): ReturnType<typeof FrameReaderModule.loadFrameReader> {
  const module = (await import(address)) as typeof FrameReaderModule;
  return module.loadFrameReader();
}

addEventListener('message', async (event: MessageEvent<FrameReaderStart | FrameRequest>) => {
  if ('readerModule' in event.data) {
    reader = loadReader(event.data.readerModule);
    // Its failure is that of every picture's reading.
    reader.catch(() => undefined);
    return;
  }
  const { id, picture } = event.data;
  try {
    if (!reader) throw new Error('no reader to load');
    const { frameOf, readAtOnce, readingOf } = await reader;
    canvas ??= new OffscreenCanvas(1, 1);
    answer({ id, code: readAtOnce(readingOf(frameOf(picture, canvas))) });
  } catch (error) {
    picture.close();
    answer({ id, fault: error instanceof Error ? `${error.name}: ${error.message}` : String(error) });
  }
});
