import { Directive, DoCheck, inject, input } from '@angular/core';
import { MatDatepickerInput } from '@angular/material/datepicker';

/**
 * The first and last day a date field's calendar offers:
 * `<input matInput [matDatepicker]="picker" [formField]="form.date_of_birth" [pickerMax]="today" />`.
 *
 * Not the picker's own `[min]` and `[max]`: the form binding sets those from
 * the form's rules, which have no such limits, over the template's values.
 * These are set again at each check of the field, right after the form
 * binding has had its turn, so they hold. They only limit the calendar: a
 * date typed outside them breaks no rule of the form and does not stop it
 * from being saved; the server decides.
 */
@Directive({ selector: 'input[matDatepicker][pickerMin], input[matDatepicker][pickerMax]' })
export class PickerLimits implements DoCheck {
  readonly pickerMin = input<Date | null>(null);
  readonly pickerMax = input<Date | null>(null);

  private readonly picker = inject<MatDatepickerInput<Date>>(MatDatepickerInput, { self: true });

  // A field's directives are checked after its bindings, the form's included,
  // and before the picker writes its limits into the element.
  ngDoCheck(): void {
    const min = this.pickerMin();
    const max = this.pickerMax();
    if (this.picker.min !== min) {
      this.picker.min = min;
    }
    if (this.picker.max !== max) {
      this.picker.max = max;
    }
  }
}
