import { ChangeDetectorRef, DestroyRef, ElementRef, Signal, WritableSignal, afterRenderEffect, inject, signal } from '@angular/core';

/** What each observed chart element does with its width. */
const widths = new Map<Element, (width: number) => void>();
let observer: ResizeObserver | null = null;

/**
 * One observer for every chart on the page: a size change reaches them all
 * in one callback, with the sizes the browser has just laid out, so no chart
 * ever asks for a layout of its own.
 */
function sharedObserver(): ResizeObserver {
  observer ??= new ResizeObserver((entries) => {
    for (const entry of entries) {
      widths.get(entry.target)?.(Math.floor(entry.contentRect.width));
    }
  });
  return observer;
}

/**
 * Keeps `width` at the host element's content width in whole pixels, from
 * the size the browser reports after laying the page out. Call from a
 * component's constructor. Gives whether the width is known: false until the
 * first size comes, a rendering update after the chart is first drawn; true
 * at once where no resize observer exists, the width then staying 0.
 */
export function observeWidth(width: WritableSignal<number>): Signal<boolean> {
  if (typeof ResizeObserver === 'undefined') {
    return signal(true);
  }
  const sized = signal(false);
  const host = inject<ElementRef<HTMLElement>>(ElementRef).nativeElement;
  widths.set(host, (measured) => {
    width.set(measured);
    sized.set(true);
  });
  sharedObserver().observe(host);
  inject(DestroyRef).onDestroy(() => {
    widths.delete(host);
    observer?.unobserve(host);
  });
  return sized;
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

type PlotListeners = { [K in keyof GlobalEventHandlersEventMap]?: (event: GlobalEventHandlersEventMap[K]) => void };

/**
 * Listens on the plot whenever one is drawn. These are the plot's own
 * listeners rather than the template's: a template listener marks every view
 * around the chart for checking, so the page holding the chart (a stay's
 * thousands of vital signs) would be checked again at each pointer move,
 * where the signals the handlers set redraw the chart alone. The chart's own
 * view is brought up to date within the event's task: left to the scheduler,
 * the tooltip would change only at the next frame and show at the one after.
 */
export function listenToPlot(plot: Signal<ElementRef<Element> | undefined>, listeners: PlotListeners): void {
  const view = inject(ChangeDetectorRef);
  const entries = (Object.entries(listeners) as [string, EventListener][]).map(
    ([name, listener]): [string, EventListener] => [
      name,
      (event) => {
        listener(event);
        view.detectChanges();
      },
    ],
  );
  afterRenderEffect((onCleanup) => {
    const element = plot()?.nativeElement;
    if (!element) {
      return;
    }
    for (const [name, listener] of entries) {
      element.addEventListener(name, listener);
    }
    onCleanup(() => {
      for (const [name, listener] of entries) {
        element.removeEventListener(name, listener);
      }
    });
  });
}
