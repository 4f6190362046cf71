import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormField, form } from '@angular/forms/signals';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { describe, expect, it } from 'vitest';

import { FieldErrorState } from './field-error-state';
import { refuseLongerThan } from './length-limit';
import { fieldError } from './submit-form';

@Component({
  imports: [FormField, MatFormFieldModule, MatInputModule, FieldErrorState],
  template: `
    <mat-form-field>
      <mat-label>Code</mat-label>
      <input matInput [formField]="form.code" [appFieldErrorState]="form.code" />
      <mat-error>{{ fieldError(form.code) }}</mat-error>
    </mat-form-field>
  `,
})
class CodeForm {
  readonly model = signal({ code: '' });
  readonly form = form(this.model, (path) => refuseLongerThan(path.code, 6, '6 chiffres maximum'));
  protected readonly fieldError = fieldError;
}

describe('refuseLongerThan', () => {
  it.each([
    { label: 'under the limit', text: '12345', message: null },
    { label: 'at the limit', text: '123456', message: null },
    { label: 'over the limit', text: '1234567', message: '6 chiffres maximum' },
  ])('a text pasted $label stays whole and is refused only when over it', async ({ text, message }) => {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations()] });
    const fixture = TestBed.createComponent(CodeForm);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    const input = element.querySelector('input')!;

    input.value = text;
    input.dispatchEvent(new Event('input'));
    input.dispatchEvent(new Event('blur'));
    await fixture.whenStable();

    // The browser cuts a pasted text at the input's own limit, before any rule sees it.
    expect(input.hasAttribute('maxlength')).toBe(false);
    expect(fixture.componentInstance.model().code).toBe(text);
    expect(element.querySelector('mat-error')?.textContent?.trim() ?? null).toBe(message);
    expect(element.querySelector('mat-form-field')!.classList.contains('mat-form-field-invalid')).toBe(message !== null);
  });
});
