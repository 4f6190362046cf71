import { ElementRef } from '@angular/core';
import { FieldTree } from '@angular/forms/signals';

import { scrollIntoSight } from './scroll-into-sight';

/** Long enough for a submission to mark its fields and the view to show their error state. */
export const FOCUS_DELAY_MS = 100;

/**
 * Brings the first invalid form field into sight and puts the caret in it.
 * The given fields are marked touched first: those a submission does not
 * reach on its own, such as a patient picker.
 */
export function focusFirstInvalid(host: HTMLElement | ElementRef<HTMLElement>, ...fields: FieldTree<unknown>[]): void {
  for (const field of fields) {
    field().markAsTouched();
  }
  const element = host instanceof ElementRef ? host.nativeElement : host;
  setTimeout(() => {
    const invalid = element.querySelector<HTMLElement>('.mat-form-field-invalid');
    if (!invalid) {
      return;
    }
    scrollIntoSight(invalid);
    invalid.querySelector<HTMLElement>('input, textarea, select, [role="combobox"]')?.focus({ preventScroll: true });
  }, FOCUS_DELAY_MS);
}
