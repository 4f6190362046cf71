import { Signal, WritableSignal, linkedSignal, untracked } from '@angular/core';
import { Observable, finalize } from 'rxjs';

export interface RecordAnswerHandlers<T> {
  next?: (value: T) => void;
  error?: (failure: unknown) => void;
}

/**
 * The state of a detail page that belongs to the record its route names
 * ("/laboratory/orders/:id"). Going from one record's page straight to
 * another's (a notification's link) keeps the same page component: its
 * state must start afresh, and an answer that arrives for the record left
 * behind must not land on the new one.
 */
export class RouteRecord {
  /** Counts the id's changes: going 1 → 2 → 1 is a new visit whose answers are its own. */
  private readonly visit: Signal<number>;

  constructor(readonly id: Signal<number>) {
    this.visit = linkedSignal<number, number>({
      source: id,
      computation: (_, previous) => (previous ? previous.value + 1 : 0),
    });
  }

  /** A signal that holds `initial` at first and again whenever the id changes. */
  state<T>(initial: T): WritableSignal<T> {
    return linkedSignal<number, T>({ source: this.id, computation: () => initial });
  }

  /**
   * The callback, run only while the id has not changed since the callback
   * was made: what a request or a dialog started for a record answers is
   * dropped once the page shows another. Gives what the callback gives, or
   * undefined when it did not run.
   */
  forCurrent<A extends unknown[], R>(callback: (...args: A) => R): (...args: A) => R | undefined {
    const visit = untracked(this.visit);
    return (...args: A) => (untracked(this.visit) === visit ? callback(...args) : undefined);
  }

  /**
   * Subscribes to a request for the current record; its answer or failure is
   * dropped if the id changed meanwhile. Settles once the request has ended,
   * however it ended, for a caller that stays busy until then.
   */
  send<T>(request: Observable<T>, handlers: RecordAnswerHandlers<T>): Promise<void> {
    const next = this.forCurrent((value: T) => handlers.next?.(value));
    const error = this.forCurrent((failure: unknown) => handlers.error?.(failure));
    return new Promise((ended) => request.pipe(finalize(ended)).subscribe({ next, error }));
  }
}

/**
 * `readonly id = input.required({ transform: numberAttribute });`
 * `private readonly record = routeRecord(this.id);`
 * `readonly error = this.record.state<string | null>(null);`
 */
export function routeRecord(id: Signal<number>): RouteRecord {
  return new RouteRecord(id);
}
