/*
 * The way to the reader's chunk (ZXing's readers), for the page and its
 * worker alike. The worker's script is built apart from the page's, and
 * whatever it imported itself would ship a second time; it imports this
 * module instead, from the address the page hands it, and loads the reader
 * from here as a page reading without the worker does.
 */

/** Where this module is, as built: what the page hands the worker. */
export const frameReaderModuleAddress = import.meta.url;

/** The reader's chunk, fetched the first time it is asked for. */
export function loadFrameReader(): Promise<typeof import('./frame-reader')> {
  return import('./frame-reader');
}
