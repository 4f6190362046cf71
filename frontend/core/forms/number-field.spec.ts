import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FormField, form, min } from '@angular/forms/signals';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { describe, expect, it, vi } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { LanguageService } from '../language/language.service';
import { NumberField, NumberValue } from './number-field';
import { fieldError, submitForm } from './submit-form';

@Component({
  imports: [FormField, NumberField],
  template: `
    <input class="amount" appNumber [formField]="form.amount" />
    <input class="price" appNumber [formField]="form.price" />
  `,
})
class PaymentEntry {
  readonly model = signal<{ amount: NumberValue; price: NumberValue }>({ amount: 0, price: '12.50' });
  readonly form = form(this.model, (path) => min(path.amount, 0.01, { message: 'Le montant doit être positif' }));
}

async function entry(language: 'fr' | 'en') {
  TestBed.configureTestingModule({
    providers: [
      provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: language } }),
      { provide: LanguageService, useValue: { current: () => language } },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setTranslation(en, 'en');
  transloco.setActiveLang(language);
  const fixture = TestBed.createComponent(PaymentEntry);
  await fixture.whenStable();
  const host = fixture.nativeElement as HTMLElement;
  const amount = host.querySelector<HTMLInputElement>('input.amount')!;
  const price = host.querySelector<HTMLInputElement>('input.price')!;
  const type = async (input: HTMLInputElement, text: string) => {
    input.value = text;
    input.dispatchEvent(new Event('input'));
    input.dispatchEvent(new Event('blur'));
    await fixture.whenStable();
  };
  return { fixture, page: fixture.componentInstance, amount, price, type };
}

describe('NumberField', () => {
  it('is a text field with the decimal keyboard, showing what the form holds in the language', async () => {
    const { page, amount, price } = await entry('fr');
    expect([amount.type, amount.getAttribute('inputmode')]).toEqual(['text', 'decimal']);
    expect([amount.value, price.value]).toEqual(['0', '12,50']);
    // Showing a record's value is no change to it.
    expect(page.model()).toEqual({ amount: 0, price: '12.50' });
  });

  it.each([
    { language: 'fr', typed: '12,34', amount: 12.34 },
    { language: 'fr', typed: '12.34', amount: 12.34 },
    { language: 'en', typed: '12.34', amount: 12.34 },
    { language: 'fr', typed: '', amount: null },
  ] as const)('$language: "$typed" gives the model $amount and stays as typed', async ({ language, typed, amount: value }) => {
    const { page, amount, type } = await entry(language);
    await type(amount, typed);
    expect(page.model().amount).toBe(value);
    expect(amount.value).toBe(typed);
  });

  it.each([
    { language: 'fr', typed: '12,34,5', message: 'Nombre invalide (ex. 7,5)' },
    { language: 'en', typed: '12,34', message: 'Invalid number (e.g. 7.5)' },
    // Read as a number, it would be sent rounded (1.2345678901234568e+29).
    { language: 'fr', typed: '123456789012345678901234567890', message: 'Trop de chiffres (15 au plus)' },
    { language: 'en', typed: '1234567890.123456', message: 'Too many digits (15 at most)' },
  ] as const)('$language: "$typed" is refused under the field and sends nothing', async ({ language, typed, message }) => {
    const { page, amount, type } = await entry(language);
    await type(amount, '5');
    await type(amount, typed);

    expect(fieldError(page.form.amount)).toBe(message);
    expect(amount.value).toBe(typed);
    // No number the field does not show: the 5 typed before is gone.
    expect(page.model().amount).toBe(null);
    const send = vi.fn();
    expect(await submitForm(page.form, send, { context: 'payments.saveError' })).toBe(false);
    expect(send).not.toHaveBeenCalled();

    // Read again once it is a number.
    await type(amount, '5');
    expect(fieldError(page.form.amount)).toBe(null);
    expect(await submitForm(page.form, send, { context: 'payments.saveError' })).toBe(true);
    expect(send).toHaveBeenCalledOnce();
  });

  it("keeps the field's own rules on what it reads", async () => {
    const { page, amount, type } = await entry('fr');
    await type(amount, '-0,5');
    expect(page.model().amount).toBe(-0.5);
    expect(fieldError(page.form.amount)).toBe('Le montant doit être positif');
  });

  it('shows a value the form sets, the refusal of the text it replaces gone', async () => {
    const { fixture, page, amount, price, type } = await entry('fr');
    await type(amount, 'abc');
    page.form().reset({ amount: 7.5, price: 0 });
    page.model.set({ amount: 7.5, price: 0 });
    await fixture.whenStable();
    expect([amount.value, price.value]).toEqual(['7,5', '0']);
    expect(page.form.amount().errors()).toEqual([]);
  });
});
