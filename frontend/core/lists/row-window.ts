import { ScrollDispatcher, ViewportRuler } from '@angular/cdk/scrolling';
import { DestroyRef, ElementRef, Signal, afterRenderEffect, computed, inject, signal } from '@angular/core';

/** Rows drawn from the first up to, not including, the end. */
export interface RowRange {
  start: number;
  end: number;
}

/** How far beyond each edge of the screen rows stay drawn: a scroll shows drawn rows, never a gap. */
export const ROW_MARGIN_PX = 1000;

/** Drawn before any row is measured: more than the tallest screen holds. */
export const FIRST_ROWS = 60;

/**
 * The rows to draw once the table body's top stands at `top` (px from the
 * screen's top, negative once scrolled past) on a screen `screen` px high,
 * with rows `rowHeight` px high: `current` while it still covers the screen
 * and half the margin on either side, else the screen with the whole margin
 * on either side, so that a slow scroll redraws only now and then.
 */
export function rowsToDraw(current: RowRange, count: number, top: number, screen: number, rowHeight: number): RowRange {
  const span = (margin: number): RowRange => ({
    start: Math.max(0, Math.floor((-top - margin) / rowHeight)),
    end: Math.min(count, Math.max(0, Math.ceil((-top + screen + margin) / rowHeight))),
  });
  const needed = span(ROW_MARGIN_PX / 2);
  const covered = needed.start >= needed.end || (current.start <= needed.start && current.end >= needed.end);
  return covered && current.end <= count ? current : span(ROW_MARGIN_PX);
}

export interface RowWindow {
  /** The rows drawn: those on screen and a margin around them. */
  readonly range: Signal<RowRange>;
  /** The height of the rows above those drawn, which a spacer row stands in for. */
  readonly spaceBefore: Signal<number>;
  /** The height of the rows below those drawn. */
  readonly spaceAfter: Signal<number>;
}

/**
 * Draws only the rows of a long table near the screen, the others standing
 * in as two spacer rows of their height, so that a page holding thousands of
 * rows lays out a few dozen; each row is drawn as it is scrolled near, in its
 * place, and the page is as long as with every row. The rows (all of the same
 * height, as unwrapped rows are) are measured from `body`, the table body that
 * holds them after a spacer row; it is read when its size changes and when
 * the page scrolls, once the browser has laid it out. Call from a component's
 * constructor. A record's few dozen lines are rather drawn whole, a screenful
 * first (drawnInPieces): thousands of rows drawn whole, even in pieces, would
 * be laid out again at every resize of the page.
 */
export function rowWindow(count: Signal<number>, body: Signal<ElementRef<HTMLElement> | undefined>): RowWindow {
  const rowHeight = signal(0);
  const drawn = signal<RowRange>({ start: 0, end: FIRST_ROWS });
  const range = computed(() => {
    const { start, end } = drawn();
    const total = count();
    return { start: Math.min(start, total), end: Math.min(end, total) };
  });

  const ruler = inject(ViewportRuler);
  /** The table body being followed, once drawn. */
  let observed: HTMLElement | undefined;

  // Where the drawn rows stand tells where every other row would: the rows'
  // height from the first drawn to the last, the table's top from the first.
  const place = () => {
    const rows = observed?.querySelectorAll<HTMLElement>(':scope > tr:not(.row-spacer)') ?? [];
    if (rows.length === 0) {
      return;
    }
    const first = rows[0].getBoundingClientRect();
    const height = (rows[rows.length - 1].getBoundingClientRect().bottom - first.top) / rows.length;
    if (height <= 0) {
      return;
    }
    rowHeight.set(height);
    const top = first.top - range().start * height;
    drawn.set(rowsToDraw(drawn(), count(), top, ruler.getViewportSize().height, height));
  };

  // Whatever holds the table may scroll (the page's content area, or the
  // window); it is told apart when it scrolls, the table being in the page by
  // then. A scroll is read at once: the page was laid out for the frame that
  // scrolled it.
  const scrolled = inject(ScrollDispatcher)
    .scrolled(0)
    .subscribe((scrollable) => {
      if (!scrollable || (observed && scrollable.getElementRef().nativeElement.contains(observed))) {
        place();
      }
    });
  const resized = ruler.change().subscribe(place);
  // The body's own size changes once it is laid out, and when rows come or go.
  const sizes = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
  afterRenderEffect(() => {
    const element = body()?.nativeElement;
    if (element !== observed) {
      if (observed) sizes?.unobserve(observed);
      observed = element;
      if (element) sizes?.observe(element);
    }
  });
  inject(DestroyRef).onDestroy(() => {
    scrolled.unsubscribe();
    resized.unsubscribe();
    sizes?.disconnect();
  });

  return {
    range,
    spaceBefore: computed(() => range().start * rowHeight()),
    spaceAfter: computed(() => (count() - range().end) * rowHeight()),
  };
}
