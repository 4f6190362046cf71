import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { LanguageService } from '../language/language.service';
import { CountrySelect } from './country-select';

@Component({
  imports: [CountrySelect],
  template: `<app-country-select [(value)]="country" fieldClass="half-width" />`,
})
class Host {
  readonly country = signal('SN');
}

async function render(lang: 'fr' | 'en') {
  TestBed.configureTestingModule({
    providers: [
      provideNoopAnimations(),
      provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: lang } }),
      { provide: LanguageService, useValue: { current: signal(lang) } },
    ],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(lang === 'fr' ? fr : en, lang);
  transloco.setActiveLang(lang);
  const fixture = TestBed.createComponent(Host);
  await fixture.whenStable();
  return fixture;
}

describe('CountrySelect', () => {
  it.each([
    { lang: 'fr' as const, label: 'Pays', shown: 'Sénégal (+221)' },
    { lang: 'en' as const, label: 'Country', shown: 'Senegal (+221)' },
  ])('shows the chosen country with its dial code in $lang', async ({ lang, label, shown }) => {
    const fixture = await render(lang);
    const element: HTMLElement = fixture.nativeElement;
    expect(element.querySelector('mat-label')?.textContent).toBe(label);
    expect(element.querySelector('.mat-mdc-select-value')?.textContent?.trim()).toBe(shown);
    expect(element.querySelector('mat-form-field')?.classList).toContain('half-width');
    expect(element.querySelector('mat-form-field')?.classList).toContain('mat-form-field-appearance-outline');
  });

  it('sets the bound value when an option is chosen', async () => {
    const fixture = await render('fr');
    (fixture.nativeElement.querySelector('.mat-mdc-select-trigger') as HTMLElement).click();
    await fixture.whenStable();

    const panel = document.querySelector('.country-select-panel');
    expect(panel).not.toBeNull();
    const france = [...panel!.querySelectorAll('mat-option')].find((option) => option.textContent?.trim() === 'France (+33)');
    (france as HTMLElement).click();
    await fixture.whenStable();

    expect(fixture.componentInstance.country()).toBe('FR');
  });
});
