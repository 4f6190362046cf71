import { LOCALE_ID } from '@angular/core';
import { ApplicationInitStatus } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MAT_DATE_LOCALE } from '@angular/material/core';
import { MatPaginatorIntl } from '@angular/material/paginator';
import { Translation, TranslocoService } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { en as realEnglish } from '../../i18n/en';
import { fr as realFrench } from '../../i18n/fr';
import { DICTIONARY_IMPORTS, DictionaryLoader } from './dictionary-loader';
import { LANGUAGE_KEY } from './language.service';
import { provideTranslation } from './translation.providers';

const french: Translation = {
  greeting: { plain: 'Bonjour {{name}}', spaced: 'Bonjour {{ name }}', nested: 'Bonjour {{ user.name }}' },
  only: { both: 'Les deux', french: 'Seulement en français', emptyInEnglish: 'Vide en anglais' },
  ref: { toKey: 'Voir {{ only.both }}', unknown: 'Rien [{{ nothing }}]' },
};
const english: Translation = {
  greeting: { plain: 'Hello {{name}}', spaced: 'Hello {{ name }}', nested: 'Hello {{ user.name }}' },
  only: { both: 'Both', emptyInEnglish: '' },
  ref: { toKey: 'See {{ only.both }}', unknown: 'Nothing [{{ nothing }}]' },
};

type Importer = () => Promise<Translation>;

/** A dictionary import that fails `failures` times before it succeeds, counting its calls. */
function flaky(dictionary: Translation, failures = 0): Importer & { calls: number } {
  const importer = Object.assign(
    () => {
      importer.calls += 1;
      return importer.calls <= failures ? Promise.reject(new Error('chunk failed')) : Promise.resolve(dictionary);
    },
    { calls: 0 },
  );
  return importer;
}

async function start(lang: 'fr' | 'en', imports: { fr: Importer; en: Importer }): Promise<TranslocoService> {
  localStorage.setItem(LANGUAGE_KEY, lang);
  TestBed.configureTestingModule({
    providers: [...provideTranslation(), { provide: DICTIONARY_IMPORTS, useValue: imports }],
  });
  await TestBed.inject(ApplicationInitStatus).donePromise;
  return TestBed.inject(TranslocoService);
}

describe('translation runtime', () => {
  beforeEach(() => {
    localStorage.clear();
    // The runtime reports failed loads on the console in development builds.
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  afterEach(() => vi.restoreAllMocks());

  describe('at start', () => {
    it('loads only French for French', async () => {
      const imports = { fr: flaky(french), en: flaky(english) };

      const transloco = await start('fr', imports);

      expect(transloco.getActiveLang()).toBe('fr');
      expect([imports.fr.calls, imports.en.calls]).toEqual([1, 0]);
      expect(transloco.translate('greeting.plain', { name: 'Awa' })).toBe('Bonjour Awa');
    });

    it('loads French with English, as its fallback', async () => {
      const imports = { fr: flaky(french), en: flaky(english) };

      const transloco = await start('en', imports);

      expect(transloco.getActiveLang()).toBe('en');
      expect([imports.fr.calls, imports.en.calls]).toEqual([1, 1]);
    });

    it('retries a failed load twice', async () => {
      const imports = { fr: flaky(french), en: flaky(english, 2) };

      const transloco = await start('en', imports);

      expect(imports.en.calls).toBe(3);
      expect(transloco.getActiveLang()).toBe('en');
      expect(transloco.translate('greeting.plain', { name: 'Awa' })).toBe('Hello Awa');
    });

    it('uses French in place of a dictionary that still fails after two retries', async () => {
      const imports = { fr: flaky(french), en: flaky(english, 3) };

      const transloco = await start('en', imports);

      expect(imports.en.calls).toBe(3);
      expect(transloco.getActiveLang()).toBe('fr');
      expect(transloco.translate('greeting.plain', { name: 'Awa' })).toBe('Bonjour Awa');
    });

    it.each([
      { lang: 'fr', frCalls: 3 },
      // Three tries together with English, then three alone in its place.
      { lang: 'en', frCalls: 6 },
    ] as const)('does not start in $lang when French itself cannot be loaded', async ({ lang, frCalls }) => {
      const imports = { fr: flaky(french, 99), en: flaky(english) };

      await expect(start(lang, imports)).rejects.toThrow();
      expect(imports.fr.calls).toBe(frCalls);
    });

    it('gives the framework and the date picker the language as their locale', async () => {
      await start('fr', { fr: flaky(french), en: flaky(english) });

      expect(TestBed.inject(LOCALE_ID)).toBe('fr');
      expect(TestBed.inject(MAT_DATE_LOCALE)).toBe('fr');
    });
  });

  describe('resolving a key in English', () => {
    let transloco: TranslocoService;
    let warn: ReturnType<typeof vi.spyOn>;

    beforeEach(async () => {
      warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      transloco = await start('en', { fr: flaky(french), en: flaky(english) });
    });

    it.each([
      { key: 'greeting.plain', params: { name: 'Awa' }, text: 'Hello Awa' },
      { key: 'greeting.spaced', params: { name: 'Awa' }, text: 'Hello Awa' },
      { key: 'greeting.nested', params: { user: { name: 'Awa' } }, text: 'Hello Awa' },
      { key: 'greeting.spaced', params: {}, text: 'Hello ' },
      { key: 'greeting.spaced', params: { name: null }, text: 'Hello ' },
      { key: 'greeting.spaced', params: { name: 0 }, text: 'Hello 0' },
      // An absent parameter takes the text of the dictionary key of that name.
      { key: 'ref.toKey', params: {}, text: 'See Both' },
      { key: 'ref.toKey', params: { 'only.both': 'given' }, text: 'See given' },
      { key: 'ref.unknown', params: {}, text: 'Nothing []' },
      // Missing or empty in English: the French text.
      { key: 'only.french', params: {}, text: 'Seulement en français' },
      { key: 'only.emptyInEnglish', params: {}, text: 'Vide en anglais' },
      // Missing in both: the key itself.
      { key: 'only.nowhere', params: {}, text: 'only.nowhere' },
    ])('$key with $params → "$text"', ({ key, params, text }) => {
      expect(transloco.translate(key, params)).toBe(text);
    });

    it('logs nothing for a missing key', () => {
      transloco.translate('only.nowhere');

      expect(warn).not.toHaveBeenCalled();
    });
  });

  it('gives a language code it does not know the French dictionary', async () => {
    const imports = { fr: flaky(french), en: flaky(english) };
    TestBed.configureTestingModule({ providers: [{ provide: DICTIONARY_IMPORTS, useValue: imports }] });

    const dictionary = await new Promise((resolve) =>
      TestBed.inject(DictionaryLoader).getTranslation('de').subscribe(resolve),
    );

    expect(dictionary).toBe(french);
  });

  describe('paginator labels', () => {
    it.each([
      { lang: 'en', page: 2, size: 20, length: 45, label: '41 – 45 of 45' },
      { lang: 'en', page: 0, size: 20, length: 20, label: '1 – 20 of 20' },
      { lang: 'en', page: 0, size: 20, length: 0, label: '0 of 0' },
      { lang: 'en', page: 0, size: 0, length: 45, label: '0 of 45' },
      { lang: 'fr', page: 2, size: 20, length: 45, label: '41 – 45 sur 45' },
      { lang: 'fr', page: 0, size: 20, length: 0, label: '0 sur 0' },
    ] as const)('$lang, page $page of $size, $length rows → "$label"', async ({ lang, page, size, length, label }) => {
      await start(lang, { fr: () => Promise.resolve(realFrench), en: () => Promise.resolve(realEnglish) });

      const labels = TestBed.inject(MatPaginatorIntl);

      expect(labels.getRangeLabel(page, size, length)).toBe(label);
    });

    it('reads the other texts from the dictionary', async () => {
      await start('fr', { fr: () => Promise.resolve(realFrench), en: () => Promise.resolve(realEnglish) });

      const labels = TestBed.inject(MatPaginatorIntl);

      expect([
        labels.itemsPerPageLabel,
        labels.nextPageLabel,
        labels.previousPageLabel,
        labels.firstPageLabel,
        labels.lastPageLabel,
      ]).toEqual(['Éléments par page', 'Page suivante', 'Page précédente', 'Première page', 'Dernière page']);
    });
  });
});
