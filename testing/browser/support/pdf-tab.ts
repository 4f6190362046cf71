/**
 * A PDF the client opens in a tab of its own, as a plain browser shows it.
 *
 * The client sends the tab to a blob address of its origin holding the PDF's
 * bytes, either at once or after the tab was opened blank while the request
 * was under way. Chromium's full browser shows the PDF there. The headless
 * shell the tests run in has no PDF viewer and downloads from that address
 * instead: the opener reports the download when the tab was opened on it, the
 * tab when it was sent there later. Either way the address is the one the
 * tab was sent to, which is what the test checks.
 */
import type { BrowserContext, Download, Frame, Page } from 'playwright-core';

export interface PdfTab {
  tab: Page;
  /** The blob address the tab was sent to, once it was. */
  address: Promise<string>;
}

/** How long the tab may take to be sent to its PDF. */
const SENT_WAIT_MS = 30_000;

/**
 * Watches for the next tab the client opens: call it before the click that
 * opens one, as with `context.waitForEvent('page')`.
 */
export function nextPdfTab(client: { context: BrowserContext; page: Page }, options: { timeout?: number } = {}): Promise<PdfTab> {
  let sent!: (address: string) => void;
  const address = new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no tab was sent to a PDF in ${SENT_WAIT_MS / 1000} s`)), SENT_WAIT_MS);
    timer.unref();
    sent = (url) => {
      clearTimeout(timer);
      resolve(url);
    };
  });
  // A test that only wants the tab does not wait on its address.
  address.catch(() => {});
  const downloaded = (download: Download) => {
    if (download.url().startsWith('blob:')) sent(download.url());
  };
  client.page.on('download', downloaded);
  void address.finally(() => client.page.off('download', downloaded)).catch(() => {});

  return client.context.waitForEvent('page', options).then((tab) => {
    if (tab.url().startsWith('blob:')) sent(tab.url());
    tab.on('download', downloaded);
    tab.on('framenavigated', (frame: Frame) => {
      if (frame === tab.mainFrame() && frame.url().startsWith('blob:')) sent(frame.url());
    });
    return { tab, address };
  });
}
