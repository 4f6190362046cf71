/*
 * The camera's reader, on a thread of its own: the page hands it each
 * picture (a frame of the video, or a bitmap of it) and it answers with the
 * code read, or with none, so that the page's thread stays free for keys and
 * drawing while the camera reads. A reading that fails answers with the
 * fault.
 */
import { type FrameAnswer, type FrameRequest, frameOf, readAtOnce, readingOf } from './frame-reader';

let canvas: OffscreenCanvas | undefined;

function answer(message: FrameAnswer): void {
  postMessage(message);
}

addEventListener('message', (event: MessageEvent<FrameRequest>) => {
  const { id, picture } = event.data;
  try {
    canvas ??= new OffscreenCanvas(1, 1);
    answer({ id, code: readAtOnce(readingOf(frameOf(picture, canvas))) });
  } catch (error) {
    picture.close();
    answer({ id, fault: error instanceof Error ? `${error.name}: ${error.message}` : String(error) });
  }
});
