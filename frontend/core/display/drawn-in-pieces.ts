import { DestroyRef, Signal, computed, effect, inject, signal } from '@angular/core';

/** The items the template draws now, and the way to draw them all at once. */
export interface DrawnInPieces<T> {
  /** A first screenful of the items at first, then a few more each frame, until all are drawn. */
  readonly items: Signal<readonly T[]>;
  /** Every item is drawn: what lies below the list may be built now without holding back its pieces. */
  readonly complete: Signal<boolean>;
  /** Draws every item at the next render: before looking for one that may not be drawn yet. */
  drawAll(): void;
  /** Draws a screenful again, then the rest in pieces: when the whole list is drawn anew. */
  restart(): void;
}

export interface PiecesOptions {
  /** Drawn at once: more than a screen holds. */
  first?: number;
  /** Drawn in each frame after. */
  step?: number;
}

function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, index) => item === b[index]);
}

/**
 * A record's long list of lines, drawn a screenful at first and the rest a
 * few lines a frame after: each line of a form costs its fields, and sixty
 * drawn at once keep the whole record off the screen for as long as they
 * take. Every line is drawn within a few frames, in order, so all stay
 * reachable; once all are drawn, a line added later shows at once. Create
 * it while the component is built, over the list the template would
 * iterate, and restart it when the record is read again.
 */
export function drawnInPieces<T>(list: () => readonly T[], { first = 6, step = 3 }: PiecesOptions = {}): DrawnInPieces<T> {
  const all = computed(list, { equal: sameItems });
  const limit = signal(first);
  let frame: number | null = null;

  effect(() => {
    const wanted = all().length;
    const drawn = limit();
    if (wanted > 0 && drawn >= wanted) {
      // An empty list is the record not read yet, not a list drawn whole.
      limit.set(Infinity);
    } else if (frame === null) {
      // The next lines once this frame, with the ones already drawn, is on the screen.
      frame = requestAnimationFrame(() => {
        frame = null;
        limit.update((count) => count + step);
      });
    }
  });
  inject(DestroyRef).onDestroy(() => {
    if (frame !== null) {
      cancelAnimationFrame(frame);
    }
  });

  return {
    items: computed(() => all().slice(0, limit()), { equal: sameItems }),
    complete: computed(() => limit() === Infinity),
    drawAll: () => limit.set(Infinity),
    restart: () => limit.set(first),
  };
}
