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
 *
 * The tab is sent once the client has the PDF's bytes, after the server's
 * answer, which the tests wait for on their own. So the wait for the address
 * starts when the test waits for it, as Playwright's own waits do, rather
 * than at the click: on a loaded machine the answer alone can take most of
 * that time, and a deadline counted from the click then ran out while the
 * client, its tab still blank, was rightly waiting for the bytes.
 */
import type { BrowserContext, Download, Frame, Page } from 'playwright-core';

export interface PdfTab {
  tab: Page;
  /** The blob address the tab was sent to, once it was; each wait for it lasts up to SENT_WAIT_MS. */
  address: PromiseLike<string>;
}

/** How long a test waits for the tab to be sent to its PDF, from when it starts waiting. */
const SENT_WAIT_MS = 30_000;

/**
 * Watches for the next tab the client opens: call it before the click that
 * opens one, as with `context.waitForEvent('page')`.
 */
export function nextPdfTab(client: { context: BrowserContext; page: Page }, options: { timeout?: number } = {}): Promise<PdfTab> {
  let sent!: (address: string) => void;
  const sentTo = new Promise<string>((resolve) => (sent = resolve));
  const downloaded = (download: Download) => {
    if (download.url().startsWith('blob:')) sent(download.url());
  };
  client.page.on('download', downloaded);
  void sentTo.then(() => client.page.off('download', downloaded));
  const address: PromiseLike<string> = {
    then: (onSent, onFailed) => sentWithin(sentTo).then(onSent, onFailed),
  };

  return client.context.waitForEvent('page', options).then((tab) => {
    if (tab.url().startsWith('blob:')) sent(tab.url());
    tab.on('download', downloaded);
    tab.on('framenavigated', (frame: Frame) => {
      if (frame === tab.mainFrame() && frame.url().startsWith('blob:')) sent(frame.url());
    });
    return { tab, address };
  });
}

/** `sentTo`, or a failure once SENT_WAIT_MS have passed from now. */
function sentWithin(sentTo: Promise<string>): Promise<string> {
  let timer: NodeJS.Timeout | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no tab was sent to a PDF in ${SENT_WAIT_MS / 1000} s`)), SENT_WAIT_MS);
  });
  return Promise.race([sentTo, expired]).finally(() => clearTimeout(timer));
}
