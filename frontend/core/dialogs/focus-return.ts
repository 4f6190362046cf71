/**
 * The attribute of the element that holds a list's rows, focusable from
 * script (`tabindex="-1"`): where the keyboard's place goes when the row
 * button that had it is gone.
 */
export const LIST_ROWS_ATTRIBUTE = 'data-list-rows';

/** How long the keyboard's place is kept waiting for a button that stays disabled or a list that does not come back. */
const GIVE_UP_MS = 60_000;

/**
 * Gives the keyboard's place back to `asker`, the element that had it when a
 * question opened, once the question has closed: as soon as `asker` can take
 * it again (a row's button stays disabled until its action has ended: at
 * once after no, after the request and the list's reload after yes). Where
 * `asker`, a row's button, has gone meanwhile (its row drawn anew, or gone
 * from the list), the list it stood in takes it, once drawn again. Nothing
 * is moved once the user has put the focus somewhere themselves.
 */
export function returnFocus(asker: HTMLElement): void {
  const doc = asker.ownerDocument;
  // The list's surroundings as they stood, where `asker` was a row's: the
  // nearest still there holds the list once its rows are drawn anew.
  const surroundings: HTMLElement[] = [];
  for (let around = asker.closest<HTMLElement>(`[${LIST_ROWS_ATTRIBUTE}]`); around && around !== doc.body; around = around.parentElement) {
    surroundings.push(around);
  }

  let done = false;
  const observer = new MutationObserver(() => settle());
  const stop = () => {
    done = true;
    observer.disconnect();
    doc.removeEventListener('focusin', stop, true);
    clearTimeout(givingUp);
  };
  const givingUp = setTimeout(stop, GIVE_UP_MS);

  function target(): HTMLElement | null {
    if (asker.isConnected) {
      return asker.matches(':disabled') ? null : asker;
    }
    const around = surroundings.find((element) => element.isConnected);
    return around?.matches(`[${LIST_ROWS_ATTRIBUTE}]`) ? around : (around?.querySelector<HTMLElement>(`[${LIST_ROWS_ATTRIBUTE}]`) ?? null);
  }

  function settle(): void {
    const active = doc.activeElement;
    if (active && active !== doc.body) {
      // The user has moved on, or something else took the focus (a dialog opening).
      stop();
      return;
    }
    const next = target();
    if (next) {
      stop();
      next.focus();
    }
  }

  settle();
  if (!done) {
    // A button enabled again, or the list drawn again, is a change of the page.
    observer.observe(doc.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['disabled'] });
    doc.addEventListener('focusin', stop, true);
  }
}
