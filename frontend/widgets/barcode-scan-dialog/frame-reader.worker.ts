/*
 * The camera's reader, on a thread of its own: the page hands it each
 * picture as a bitmap and it answers with the code read, or with none, so
 * that the page's thread stays free for keys and drawing while the camera
 * reads. A reading that fails answers with the fault.
 */
import { type FrameAnswer, type FrameRequest, frameOf, readAtOnce, readingOf } from './frame-reader';

let canvas: OffscreenCanvas | undefined;

function answer(message: FrameAnswer): void {
  postMessage(message);
}

addEventListener('message', (event: MessageEvent<FrameRequest>) => {
  const { id, picture } = event.data;
  try {
    canvas ??= new OffscreenCanvas(picture.width, picture.height);
    answer({ id, code: readAtOnce(readingOf(frameOf(picture, canvas))) });
  } catch (error) {
    answer({ id, fault: error instanceof Error ? `${error.name}: ${error.message}` : String(error) });
  }
});
