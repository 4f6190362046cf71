import { Directive, effect, inject, input } from '@angular/core';
import { FieldTree } from '@angular/forms/signals';
import { MatInput } from '@angular/material/input';

/**
 * The kit's inputs take their error look from a reactive-forms control,
 * which a signal-form field does not give them: this hands them the
 * field's touched-and-invalid state instead.
 * `<input matInput [formField]="form.email" [appFieldErrorState]="form.email" />`
 */
@Directive({ selector: '[matInput][appFieldErrorState]' })
export class FieldErrorState {
  readonly appFieldErrorState = input.required<FieldTree<unknown>>();

  private readonly matInput = inject(MatInput, { self: true });

  constructor() {
    effect(() => {
      const state = this.appFieldErrorState()();
      showInputError(this.matInput, state.touched() && state.invalid());
    });
  }
}

/** Gives a kit's input its error look and error line, or takes them away, for an input that no reactive-forms control drives. */
export function showInputError(matInput: MatInput, show: boolean): void {
  if (show !== matInput.errorState) {
    matInput.errorState = show;
    // The surrounding form field redraws on the input's state changes.
    matInput.stateChanges.next();
  }
}
