import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormField, form, required } from '@angular/forms/signals';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { MatDatepickerInput, MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { By } from '@angular/platform-browser';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { submitForm } from '../forms/submit-form';
import { LocalDateAdapter } from './local-date-adapter';
import { PickerLimits } from './picker-limits';

const JAN_1 = new Date(2026, 0, 1);
const JUN_30 = new Date(2026, 5, 30);

@Component({
  imports: [FormField, MatDatepickerModule, MatFormFieldModule, MatInputModule, PickerLimits],
  template: `
    <mat-form-field>
      <input matInput [matDatepicker]="picker" [formField]="form.planned_for" [pickerMin]="min()" [pickerMax]="max()" />
      <mat-datepicker #picker />
    </mat-form-field>
  `,
})
class PlannedStayForm {
  readonly min = signal<Date | null>(null);
  readonly max = signal<Date | null>(null);
  readonly model = signal({ planned_for: null as Date | null });
  readonly form = form(this.model, (path) => required(path.planned_for));
}

describe('PickerLimits', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    TestBed.inject(DateAdapter).setLocale('fr');
  });

  async function render(min: Date | null, max: Date | null) {
    const fixture = TestBed.createComponent(PlannedStayForm);
    fixture.componentInstance.min.set(min);
    fixture.componentInstance.max.set(max);
    await fixture.whenStable();
    const picker = fixture.debugElement.query(By.directive(MatDatepickerInput)).injector.get(MatDatepickerInput<Date>);
    return { fixture, page: fixture.componentInstance, picker, input: fixture.nativeElement.querySelector('input') as HTMLInputElement };
  }

  it.each([
    { label: 'a first day', min: JAN_1, max: null },
    { label: 'a last day', min: null, max: JUN_30 },
    { label: 'both', min: JAN_1, max: JUN_30 },
  ])('give the calendar $label through the form binding', async ({ min, max }) => {
    const { picker } = await render(min, max);
    expect([picker.min, picker.max]).toEqual([min, max]);
  });

  it('follow a change of limit', async () => {
    const { fixture, page, picker } = await render(JAN_1, JUN_30);
    page.max.set(new Date(2026, 11, 31));
    page.min.set(null);
    await fixture.whenStable();
    expect([picker.min, picker.max]).toEqual([null, new Date(2026, 11, 31)]);
  });

  it.each([
    { label: 'before the first day', typed: '15/12/2025', day: new Date(2025, 11, 15) },
    { label: 'after the last day', typed: '01/07/2026', day: new Date(2026, 6, 1) },
  ])('never stop a date typed $label from being saved', async ({ typed, day }) => {
    const { fixture, page, input } = await render(JAN_1, JUN_30);
    input.value = typed;
    input.dispatchEvent(new Event('input'));
    await fixture.whenStable();

    expect(page.model().planned_for).toEqual(day);
    expect(page.form.planned_for().errors()).toEqual([]);
    const send = vi.fn(() => Promise.resolve());
    expect(await TestBed.runInInjectionContext(() => submitForm(page.form, send, { context: 'x' }))).toBe(true);
    expect(send).toHaveBeenCalledOnce();
  });
});
