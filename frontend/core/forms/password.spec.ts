import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { form } from '@angular/forms/signals';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { newPasswordRules } from './password-rules';
import { PasswordToggle } from './password-toggle';

function useLanguage(lang: 'fr' | 'en'): void {
  TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: lang } })] });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(lang === 'fr' ? fr : en, lang);
  transloco.setActiveLang(lang);
}

describe('newPasswordRules', () => {
  beforeEach(() => useLanguage('fr'));

  function passwordForm(newPassword: string, confirmation: string) {
    const model = signal({ newPassword, confirmation });
    return TestBed.runInInjectionContext(() =>
      form(model, (path) => newPasswordRules(path.newPassword, path.confirmation)),
    );
  }

  const messages = (field: () => { errors: () => { message?: string }[] }) => field().errors().map((error) => error.message);

  it.each([
    { label: 'empty', newPassword: '', confirmation: '', errors: ['Nouveau mot de passe requis'], mismatch: [] },
    { label: 'of 7 characters', newPassword: 'abcdefg', confirmation: 'abcdefg', errors: ['Au moins 8 caractères'], mismatch: [] },
    { label: 'of 8 characters', newPassword: 'abcdefgh', confirmation: 'abcdefgh', errors: [], mismatch: [] },
    {
      label: 'confirmed with another text',
      newPassword: 'abcdefgh',
      confirmation: 'abcdefgH',
      errors: [],
      mismatch: ['Les deux mots de passe ne correspondent pas'],
    },
  ])('a new password $label', ({ newPassword, confirmation, errors, mismatch }) => {
    const passwords = passwordForm(newPassword, confirmation);
    expect(messages(passwords.newPassword)).toEqual(errors);
    expect(messages(passwords.confirmation)).toEqual(mismatch);
  });

  it('checks the confirmation again when the new password changes', () => {
    const passwords = passwordForm('abcdefgh', 'abcdefgh');
    passwords.newPassword().value.set('abcdefghi');
    expect(passwords.confirmation().errors().map((error) => error.kind)).toEqual(['mismatch']);
  });
});

@Component({
  imports: [PasswordToggle],
  template: `<input [type]="toggle.inputType()" /><app-password-toggle #toggle />`,
})
class PasswordField {}

describe('PasswordToggle', () => {
  it.each([
    { lang: 'fr' as const, show: 'Afficher le mot de passe', hide: 'Masquer le mot de passe' },
    { lang: 'en' as const, show: 'Show password', hide: 'Hide password' },
  ])('flips between hidden and shown ($lang)', async ({ lang, show, hide }) => {
    useLanguage(lang);
    const fixture = TestBed.createComponent(PasswordField);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    const input = element.querySelector('input')!;
    const button = element.querySelector('button')!;

    expect(button.type).toBe('button');
    expect([input.type, button.getAttribute('aria-label'), button.getAttribute('aria-pressed'), button.textContent?.trim()]).toEqual([
      'password', show, 'false', 'visibility_off',
    ]);

    button.click();
    await fixture.whenStable();
    expect([input.type, button.getAttribute('aria-label'), button.getAttribute('aria-pressed'), button.textContent?.trim()]).toEqual([
      'text', hide, 'true', 'visibility',
    ]);

    button.click();
    await fixture.whenStable();
    expect(input.type).toBe('password');
  });
});
