/**
 * The client's green notices as the page showed them. A notice stays three
 * seconds; on a busy machine a test's next look at the page can come later
 * than that, and a notice read off the screen is then gone before it is
 * read. Each page of a client records every green notice it shows, with its
 * text, and a test reads the record: what it checks is that the page said
 * it, not that the test was quick enough to see it.
 */

/**
 * Installed in every client's context before its pages' own scripts: the
 * overlay container (where the notices open) is watched once it is on the
 * page, so the rest of the page is not observed.
 */
export const NOTICE_LOG_SCRIPT = `(() => {
  const log = [];
  const entries = new Map();
  Object.defineProperty(window, '__korvelNotices', { value: log });
  const bars = document.getElementsByClassName('app-snackbar-success');
  const scan = () => {
    for (const bar of bars) {
      const text = (bar.textContent || '').trim();
      if (!text) continue;
      const entry = entries.get(bar);
      if (entry) entry.text = text;
      else {
        const added = { text, read: false };
        entries.set(bar, added);
        log.push(added);
      }
    }
  };
  const watched = new WeakSet();
  const watchOverlay = () => {
    const overlay = document.querySelector('body > .cdk-overlay-container');
    if (!overlay || watched.has(overlay)) return;
    watched.add(overlay);
    new MutationObserver(scan).observe(overlay, { childList: true, subtree: true, characterData: true });
    scan();
  };
  const watchBody = () => {
    new MutationObserver(watchOverlay).observe(document.body, { childList: true });
    watchOverlay();
  };
  if (document.body) watchBody();
  else document.addEventListener('DOMContentLoaded', watchBody, { once: true });
})();`;

/*
 * Page-side reads, as source: a function handed to the page would carry the
 * helpers the TypeScript loader adds around named functions. Each returns
 * undefined while what it waits for has not shown, which keeps
 * waitForFunction polling. A notice counts as read once a test has read it
 * or one after it, so the next read waits for the next notice even while
 * the one before is still on screen.
 */

/** The latest notice not yet read, marking it and those before it read. */
export const LATEST_UNREAD = `(() => {
  const unread = (window.__korvelNotices || []).filter((entry) => !entry.read);
  if (unread.length === 0) return undefined;
  for (const entry of unread) entry.read = true;
  return unread[unread.length - 1].text;
})()`;

/** True once an unread notice holds `text`; it and those before it are marked read. */
export function unreadHolding(text: string): string {
  return `(() => {
    const log = window.__korvelNotices || [];
    const at = log.findIndex((entry) => !entry.read && entry.text.includes(${JSON.stringify(text)}));
    if (at < 0) return undefined;
    for (const entry of log.slice(0, at + 1)) entry.read = true;
    return true;
  })()`;
}

/** How many green notices the page has shown that no test has read. */
export const UNREAD_COUNT = `(window.__korvelNotices || []).filter((entry) => !entry.read).length`;
