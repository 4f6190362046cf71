/**
 * Scripts that act for one client only. A context's init scripts stay in it
 * for good, and a closed client's context is kept for the next client; so a
 * script for one client (its fake bridge, its languages) runs only where a
 * cookie names that client. A kept context's cookies are cleared when its
 * client closes: the next client starts without them, or with its own.
 */
import type { BrowserContext } from 'playwright-core';

const CLIENT_COOKIE = 'korvel_client';

let named = 0;

/** Names a new client of `context` for the pages of `origin`; the name goes with the context's cookies. */
export async function nameClient(context: BrowserContext, origin: string): Promise<string> {
  const client = `${process.pid}-${++named}`;
  await context.addCookies([{ name: CLIENT_COOKIE, value: client, url: origin }]);
  return client;
}

/** Adds `source` (page source, a statement list) to `context`, to run at the start of each page of `client`. */
export async function addClientScript(context: BrowserContext, client: string, source: string): Promise<void> {
  await context.addInitScript({
    content: `(() => {
      let cookies = '';
      try {
        cookies = document.cookie;
      } catch {
        return; // an opaque origin: no page of the client
      }
      if (!cookies.split('; ').includes(${JSON.stringify(`${CLIENT_COOKIE}=${client}`)})) return;
      ${source}
    })();`,
  });
}
