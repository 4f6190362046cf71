import { Directive, booleanAttribute, input, signal } from '@angular/core';
import { ObservableInput, Observer, defer, finalize } from 'rxjs';

/** What an action works on: a row's id, or a name the page gives the record or the list. */
export type BusyKey = string | number;

/**
 * The actions of a page's rows that are under way: one action a row at a
 * time, from the press to its answer. The row is marked by the press's own
 * handler, before the view is drawn again, so a second press in the same
 * moment (a double click, a key held down) finds it busy and sends nothing;
 * the buttons follow at the next drawing (`[disabled]` on the row's buttons,
 * `appBusy` on the pressed one). Create one per page while the page is built.
 */
export class BusyActions {
  private readonly running = signal<ReadonlyMap<BusyKey, string>>(new Map());

  /** An action of `row` runs; with `action`, that one. */
  isBusy(row: BusyKey, action?: string): boolean {
    const running = this.running().get(row);
    return running !== undefined && (action === undefined || running === action);
  }

  /**
   * Runs `work` (the question, the request and what follows them) unless an
   * action of `row` runs already, in which case nothing happens at all. The
   * row stays busy until the work ends, whatever its end: an answer, a
   * failure, a question answered no. `observer` takes what the work gives;
   * a failure it does not take goes to the console.
   */
  run<T>(row: BusyKey, action: string, work: () => ObservableInput<T>, observer?: Partial<Observer<T>>): void {
    if (this.running().has(row)) {
      return;
    }
    this.running.update((running) => new Map(running).set(row, action));
    defer(work)
      .pipe(
        finalize(() =>
          this.running.update((running) => {
            const rest = new Map(running);
            rest.delete(row);
            return rest;
          }),
        ),
      )
      .subscribe(observer);
  }
}

/**
 * The pressed button of an action under way: `[appBusy]="busy.isBusy(row.id, 'archive')"`.
 * A spinner of the submit button's size and colour stands in its label or
 * icon (the global `app-busy` rule), and assistive technology hears it busy.
 * Disabling stays the page's `[disabled]`, beside its other conditions.
 */
@Directive({
  selector: 'button[appBusy]',
  host: {
    '[class.app-busy]': 'appBusy()',
    '[attr.aria-busy]': 'appBusy() || null',
  },
})
export class BusyButton {
  readonly appBusy = input(false, { transform: booleanAttribute });
}
