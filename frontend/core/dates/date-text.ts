import { Directive, ElementRef, afterRenderEffect, inject, model, untracked } from '@angular/core';
import { FormField, transformedValue } from '@angular/forms/signals';
import { DateAdapter, MAT_DATE_FORMATS } from '@angular/material/core';
import { translate } from '@jsverse/transloco';

import { readTypedDay } from './typed-day';

/**
 * A date field of a signal form refuses a text that is no date:
 * `<input matInput [matDatepicker]="picker" [formField]="form.planned_for" />`.
 *
 * The kit's date input hands the form null for a text it cannot read ("abc",
 * "31/13/2026"), as for an empty field, and keeps its own refusal for
 * reactive forms, which a signal form never asks: a date typed wrong was
 * saved as no date at all, and a report went out for its default period.
 * While the field's text is no date, this puts a "parse" error on the field,
 * shown under it like any rule's, which keeps the form from being sent.
 */
@Directive({
  selector: 'input[matDatepicker][formField]',
  host: { '(input)': 'read()' },
})
export class DateText {
  /**
   * The text that is no date, or ''. Only the refusal below reads it: a model
   * because that is what the forms' parse step is given to write.
   */
  readonly unreadableDate = model('');

  private readonly input = inject<ElementRef<HTMLInputElement>>(ElementRef).nativeElement;
  private readonly field = inject(FormField);
  private readonly adapter = inject<DateAdapter<Date>>(DateAdapter);
  private readonly formats = inject(MAT_DATE_FORMATS);

  private readonly text = transformedValue(this.unreadableDate, {
    parse: (text: string) =>
      this.isDate(text)
        ? { value: '' }
        : { value: text, error: { kind: 'parse', message: translate('common.invalidDate') } },
    format: (text: string) => text,
  });

  constructor() {
    // A value the form sets (a record read, a reset, a day picked in the
    // calendar) rewrites the text: it is read again once drawn.
    afterRenderEffect(() => {
      this.field.field()().value();
      untracked(() => this.read());
    });
  }

  protected read(): void {
    this.text.set(this.input.value);
  }

  /** Blank, or read as a day by the same adapter as the field's. */
  private isDate(text: string): boolean {
    return readTypedDay(text, this.adapter, this.formats) !== 'invalid';
  }
}
