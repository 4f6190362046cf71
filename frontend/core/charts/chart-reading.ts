import { DestroyRef, ElementRef, WritableSignal, afterNextRender, inject } from '@angular/core';

/**
 * Keeps `width` at the host element's content width in whole pixels. Call
 * from a component's constructor. The width is also measured at once:
 * WebKitGTK delivers a new observer's first size only at its next rendering
 * update, which a page at rest may not have for a long while, leaving the
 * chart drawn 0 px wide.
 */
export function observeWidth(width: WritableSignal<number>): void {
  const host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  const destroyRef = inject(DestroyRef);
  afterNextRender(() => {
    if (typeof ResizeObserver === 'undefined') {
      return;
    }
    width.set(Math.floor(host.getBoundingClientRect().width));
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      if (entry) {
        width.set(Math.floor(entry.contentRect.width));
      }
    });
    observer.observe(host);
    destroyRef.onDestroy(() => observer.disconnect());
  });
}

/** The index the arrow keys move to from `active` among `count`, stopping at either end; from nothing, the nearest end. */
export function stepIndex(active: number | null, count: number, key: 'ArrowLeft' | 'ArrowRight'): number {
  if (key === 'ArrowRight') {
    return Math.min((active ?? -1) + 1, count - 1);
  }
  return Math.max((active ?? count) - 1, 0);
}

/** Focus reads the last of `count` points when none is read yet. */
export function readOnFocus(active: WritableSignal<number | null>, count: number): void {
  if (active() === null && count > 0) {
    active.set(count - 1);
  }
}

/** The left and right arrows step the reading through `count` points; other keys are left alone. */
export function readWithKeys(event: KeyboardEvent, active: WritableSignal<number | null>, count: number): void {
  if ((event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') || count === 0) {
    return;
  }
  event.preventDefault();
  active.set(stepIndex(active(), count, event.key));
}
