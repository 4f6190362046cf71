/**
 * Scripts that act for one client only. A context's init scripts stay in it
 * for good, and a closed client's context is kept for the next client; so a
 * script for one client (its local storage, its fake bridge, its languages)
 * runs only where a cookie names it. A kept context's cookies are cleared
 * when its client closes: the next client starts without them, or with its
 * own. The client never reads cookies, and its API calls go to another
 * origin without credentials.
 */
import type { BrowserContext } from 'playwright-core';

const CLIENT_COOKIE = 'korvel_client';
const SEEDING_COOKIE = 'korvel_seeding';

let named = 0;

function newName(): string {
  return `${process.pid}-${++named}`;
}

/** Page source that runs `body` only where the cookie `name` holds `value`. */
function whenCookie(name: string, value: string, body: string): string {
  return `(() => {
    let cookies = '';
    try {
      cookies = document.cookie;
    } catch {
      return; // an opaque origin: no page of the client
    }
    if (!cookies.split('; ').includes(${JSON.stringify(`${name}=${value}`)})) return;
    ${body}
  })();`;
}

/** Names a new client of `context` for the pages of `origin`; the name goes with the context's cookies. */
export async function nameClient(context: BrowserContext, origin: string): Promise<string> {
  const client = newName();
  await context.addCookies([{ name: CLIENT_COOKIE, value: client, url: origin }]);
  return client;
}

/** Adds `source` (page source, a statement list) to `context`, to run at the start of each page of `client`. */
export async function addClientScript(context: BrowserContext, client: string, source: string): Promise<void> {
  await context.addInitScript({ content: whenCookie(CLIENT_COOKIE, client, source) });
}

/**
 * Local storage for the client's next first page, set before the page's own
 * scripts run on its first visit to `origin`. Playwright's `storageState` does
 * the same by loading the origin in a page of its own first, which costs half
 * a second per client. The seeding's cookie goes once it is done, so a reload
 * or a second tab keeps what the client itself stored since.
 */
export async function seedLocalStorage(context: BrowserContext, origin: string, storage: Record<string, string>): Promise<void> {
  const seeding = newName();
  await context.addInitScript({
    content: whenCookie(
      SEEDING_COOKIE,
      seeding,
      `if (location.origin !== ${JSON.stringify(origin)}) return;
      for (const [name, value] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(name, value);
      document.cookie = '${SEEDING_COOKIE}=; path=/; max-age=0';`,
    ),
  });
  await context.addCookies([{ name: SEEDING_COOKIE, value: seeding, url: origin }]);
}
