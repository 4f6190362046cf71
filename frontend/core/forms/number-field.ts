import { Directive, ElementRef, effect, inject, model } from '@angular/core';
import { FormValueControl, transformedValue } from '@angular/forms/signals';
import { translate } from '@jsverse/transloco';

import { LanguageService } from '../language/language.service';
import { NUMBER_PROBLEM_KEYS, numberText, readNumber } from './number-text';

/** What a number field's model holds: a number, none, or a decimal text as a record came with it. */
export type NumberValue = number | string | null;

/**
 * A number field of a signal form, read in the interface's language:
 * `<input matInput appNumber [formField]="form.amount" [appFieldErrorState]="form.amount" />`.
 *
 * A text input, not type="number": Chromium drops the comma of a French
 * "7,5" and reads 75, WebKitGTK refuses the text altogether. What was typed
 * stays as typed; the model takes its number, or null once the field is
 * cleared. A text that is no number, or has more digits than a number
 * keeps, gives null too, so that nothing reads a number the field no longer
 * shows (an estimate counts it as 0), and puts a "parse" error on the field
 * saying which, shown under it like any rule's, which keeps the form from
 * being sent. A value the form sets (a record read, a reset)
 * shows in the language without changing the model: the model changes only
 * when the user types.
 */
@Directive({
  selector: 'input[appNumber]',
  host: {
    inputmode: 'decimal',
    autocomplete: 'off',
    '(input)': 'typed()',
    '(blur)': 'touched.set(true)',
  },
})
export class NumberField implements FormValueControl<NumberValue> {
  readonly value = model<NumberValue>(null);
  readonly touched = model(false);

  private readonly input = inject<ElementRef<HTMLInputElement>>(ElementRef).nativeElement;
  private readonly language = inject(LanguageService).current();

  /** The text in the field: what was typed, or the model's value as the field shows it. */
  private readonly text = transformedValue(this.value, {
    parse: (text: string) => {
      const reading = readNumber(text, this.language);
      switch (reading.kind) {
        case 'empty':
          return { value: null };
        case 'number':
          return { value: reading.value };
        case 'unreadable':
          return { value: null, error: { kind: 'parse', message: translate(NUMBER_PROBLEM_KEYS[reading.problem]) } };
      }
    },
    format: (value: NumberValue) => numberText(value, this.language),
  });

  constructor() {
    effect(() => {
      const text = this.text();
      // Only a value set from outside differs from what is in the field.
      if (this.input.value !== text) {
        this.input.value = text;
      }
    });
  }

  protected typed(): void {
    this.text.set(this.input.value);
  }
}
