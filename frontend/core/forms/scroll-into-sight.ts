/** Frames the element must keep its place for a scroll to count as ended. */
const REST_FRAMES = 2;
/** How long a smooth scroll may take to start before the element is brought at once. */
const START_MS = 500;
/** Jumps at most: parts that come near after a jump may move the element once more. */
const MAX_JUMPS = 3;
/** What the user does to scroll on their own, after which the page leaves the scroll to them. */
const OWN_SCROLL = ['wheel', 'touchmove', 'pointerdown'] as const;

/** How far, in pixels, the element's middle may stand from its view's for it to count as centred. */
const CENTRE_TOLERANCE = 1;

/**
 * Scrolls `element` smoothly to the middle of its view and, once the scroll
 * has come to rest, again at once when the element is not centred in it.
 *
 * A smooth scroll aims at where the element lay when it started. Parts of the
 * page drawn only as they come near (a long record's lines) take their
 * real height as the scroll passes them, so the element moves meanwhile and
 * the scroll ends short of it, past it, or with it in sight but off the
 * middle. The page is watched each frame until the element is centred at
 * rest (or as near as its views can bring it), the user scrolls or moves
 * the focus, or the element is gone.
 */
export function scrollIntoSight(element: HTMLElement): void {
  element.scrollIntoView({ behavior: 'smooth', block: 'center' });
  const views = scrollingAncestors(element);
  const started = performance.now();
  let focus: Element | null | undefined;
  let lastTop = element.getBoundingClientRect().top;
  let moved = false;
  let still = 0;
  let jumps = 0;
  let ownScroll = false;
  const userScrolls = () => (ownScroll = true);
  for (const kind of OWN_SCROLL) {
    window.addEventListener(kind, userScrolls, { capture: true, passive: true });
  }
  const stop = () => OWN_SCROLL.forEach((kind) => window.removeEventListener(kind, userScrolls, { capture: true }));

  const watch = (now: number) => {
    focus ??= document.activeElement;
    if (ownScroll || !element.isConnected || document.activeElement !== focus) {
      stop();
      return;
    }
    const top = element.getBoundingClientRect().top;
    if (top !== lastTop) {
      lastTop = top;
      moved = true;
      still = 0;
    } else {
      still++;
    }
    if (still >= REST_FRAMES) {
      if (centred(element, views) || jumps === MAX_JUMPS) {
        stop();
        return;
      }
      // Not moved yet: the smooth scroll may still be starting.
      if (moved || now - started >= START_MS) {
        element.scrollIntoView({ behavior: 'instant', block: 'center' });
        jumps++;
        const after = element.getBoundingClientRect().top;
        // Near the start or the end of what its view scrolls, the middle is out of reach.
        if (after === lastTop && inSight(element, views)) {
          stop();
          return;
        }
        lastTop = after;
        moved = false;
        still = 0;
      }
    }
    requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
}

/** The overflows that show an element's content through a scrolled view of its own. */
const CLIPPING = ['auto', 'scroll', 'hidden', 'overlay'];

/** The elements around `element` that clip it to a scrolled view of their own. */
function scrollingAncestors(element: HTMLElement): HTMLElement[] {
  const views: HTMLElement[] = [];
  for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
    if (CLIPPING.includes(getComputedStyle(parent).overflowY)) {
      views.push(parent);
    }
  }
  return views;
}

/** Whether `element` is in sight with its middle at the middle of the nearest view around it, the window's where there is none. */
function centred(element: HTMLElement, views: HTMLElement[]): boolean {
  if (!inSight(element, views)) {
    return false;
  }
  const box = element.getBoundingClientRect();
  const view = views[0];
  const top = view ? view.getBoundingClientRect().top + view.clientTop : 0;
  const height = view ? view.clientHeight : document.documentElement.clientHeight;
  return Math.abs(box.top + box.height / 2 - (top + height / 2)) <= CENTRE_TOLERANCE;
}

/** Whether every view around `element`, and the window, shows it whole, or shows only it where it is taller. */
function inSight(element: HTMLElement, views: HTMLElement[]): boolean {
  const box = element.getBoundingClientRect();
  const shows = (top: number, bottom: number) => (box.top >= top && box.bottom <= bottom) || (box.top <= top && box.bottom >= bottom);
  return (
    shows(0, document.documentElement.clientHeight) &&
    views.every((view) => {
      const top = view.getBoundingClientRect().top + view.clientTop;
      return shows(top, top + view.clientHeight);
    })
  );
}
