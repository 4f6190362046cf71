import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormField, form } from '@angular/forms/signals';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { submitForm } from '../forms/submit-form';
import { DateText } from './date-text';
import { LocalDateAdapter } from './local-date-adapter';

// An optional day, as a planned admission's: no rule of the form refuses an empty field.
@Component({
  imports: [DateText, FormField, MatDatepickerModule, MatFormFieldModule, MatInputModule],
  template: `
    <mat-form-field>
      <input matInput [matDatepicker]="picker" [formField]="form.planned_for" />
      <mat-datepicker #picker />
    </mat-form-field>
  `,
})
class PlannedStayForm {
  readonly model = signal({ planned_for: null as Date | null });
  readonly form = form(this.model);
}

describe('DateText', () => {
  async function render(language: 'fr' | 'en') {
    TestBed.configureTestingModule({
      providers: [
        provideNoopAnimations(),
        provideNativeDateAdapter(),
        { provide: DateAdapter, useClass: LocalDateAdapter },
        provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: language } }),
      ],
    });
    TestBed.inject(DateAdapter).setLocale(language);
    // Sets up the translation the refusal's message is taken from.
    TestBed.inject(TranslocoService);
    const fixture = TestBed.createComponent(PlannedStayForm);
    await fixture.whenStable();
    const input = fixture.nativeElement.querySelector('input') as HTMLInputElement;
    const type = async (text: string) => {
      input.value = text;
      input.dispatchEvent(new Event('input'));
      await fixture.whenStable();
    };
    return { fixture, page: fixture.componentInstance, input, type };
  }

  beforeEach(() => TestBed.resetTestingModule());

  it.each([
    { language: 'fr', typed: '', day: null, refused: false },
    { language: 'fr', typed: '25/04/2027', day: new Date(2027, 3, 25), refused: false },
    { language: 'en', typed: '04/25/2027', day: new Date(2027, 3, 25), refused: false },
    { language: 'fr', typed: 'abc', day: null, refused: true },
    { language: 'fr', typed: '31/13/2027', day: null, refused: true },
    { language: 'fr', typed: '31/04/2027', day: null, refused: true },
    { language: 'en', typed: '25/04/2027', day: null, refused: true },
  ] as const)('$language "$typed": refused $refused', async ({ language, typed, day, refused }) => {
    const { page, type } = await render(language);
    await type(typed);

    expect(page.model().planned_for).toEqual(day);
    expect(page.form.planned_for().errors().map((error) => error.kind)).toEqual(refused ? ['parse'] : []);
    const send = vi.fn(() => Promise.resolve());
    expect(await TestBed.runInInjectionContext(() => submitForm(page.form, send, { context: 'x' }))).toBe(!refused);
    expect(send).toHaveBeenCalledTimes(refused ? 0 : 1);
  });

  it('names the refusal in the language', async () => {
    const { page, type } = await render('fr');
    await type('abc');
    expect(page.form.planned_for().errors()[0]?.message).toBe('common.invalidDate');
  });

  it('lets go of the refusal once the text is a day again, typed or set by the form', async () => {
    const { fixture, page, input, type } = await render('fr');
    await type('abc');
    await type('02/05/2027');
    expect(page.form.planned_for().errors()).toEqual([]);

    await type('abc');
    page.model.set({ planned_for: new Date(2027, 4, 3) });
    await fixture.whenStable();
    expect(input.value).toBe('03/05/2027');
    expect(page.form.planned_for().errors()).toEqual([]);
  });
});
