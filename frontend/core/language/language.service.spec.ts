import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LANGUAGE_KEY, LanguageService, chooseStartLanguage } from './language.service';
import { PageLoader } from './page-loader';

describe('chooseStartLanguage', () => {
  it.each([
    { stored: 'fr', system: ['en-US'], expected: 'fr' },
    { stored: 'en', system: ['fr-FR'], expected: 'en' },
    { stored: null, system: ['de-DE', 'fr-CA'], expected: 'fr' },
    { stored: null, system: ['de-DE'], expected: 'en' },
    { stored: null, system: [], expected: 'en' },
    { stored: null, system: ['fr-SN'], expected: 'fr' },
    { stored: null, system: ['FR-fr'], expected: 'fr' },
    { stored: null, system: ['en-GB', 'fr'], expected: 'en' },
    { stored: null, system: ['french', 'fra', 'fr_FR', 'es'], expected: 'en' },
    // Not one of the two codes: ignored, the system decides.
    { stored: 'de', system: ['fr-BE'], expected: 'fr' },
    { stored: 'FR', system: ['en'], expected: 'en' },
    { stored: '', system: ['fr'], expected: 'fr' },
  ])('stored $stored, system $system → $expected', ({ stored, system, expected }) => {
    expect(chooseStartLanguage(stored, system)).toBe(expected);
  });
});

describe('LanguageService', () => {
  const pages = { reload: vi.fn(), open: vi.fn() };

  function createService(stored?: string, system: string[] = ['en-US']): LanguageService {
    if (stored !== undefined) localStorage.setItem(LANGUAGE_KEY, stored);
    vi.spyOn(navigator, 'languages', 'get').mockReturnValue(system);
    TestBed.configureTestingModule({ providers: [{ provide: PageLoader, useValue: pages }] });
    return TestBed.inject(LanguageService);
  }

  beforeEach(() => {
    localStorage.clear();
    pages.reload.mockReset();
    pages.open.mockReset();
    document.documentElement.lang = 'en';
  });

  afterEach(() => vi.restoreAllMocks());

  it('sets the document language when it is created', () => {
    createService(undefined, ['fr-SN']);

    expect(document.documentElement.lang).toBe('fr');
  });

  it('falls back to the system languages when local storage cannot be read', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('storage disabled');
    });

    expect(createService(undefined, ['fr-FR']).current()).toBe('fr');
  });

  describe('setLanguage', () => {
    it('stores another language and starts the client again', () => {
      const service = createService('fr');

      service.setLanguage('en');

      expect(localStorage.getItem(LANGUAGE_KEY)).toBe('en');
      expect(pages.reload).toHaveBeenCalledTimes(1);
      expect(service.current()).toBe('fr');
    });

    it('only stores the language already in use', () => {
      const service = createService(undefined, ['fr-FR']);

      service.setLanguage('fr');

      expect(localStorage.getItem(LANGUAGE_KEY)).toBe('fr');
      expect(pages.reload).not.toHaveBeenCalled();
    });
  });

  describe('openInPreferredLanguage', () => {
    it.each([
      { lang: 'en', address: '/patients?page=2', opened: '/patients?page=2' },
      { lang: 'en', address: '/', opened: '/' },
      // A crafted address must not take the user to another site.
      { lang: 'en', address: '//evil.example/login', opened: '/' },
      { lang: 'en', address: 'https://evil.example/', opened: '/' },
      { lang: 'en', address: '/\\evil.example', opened: '/' },
    ])('loads $address as $opened in $lang', ({ lang, address, opened }) => {
      const service = createService('fr');

      expect(service.openInPreferredLanguage(lang, address)).toBe(true);
      expect(localStorage.getItem(LANGUAGE_KEY)).toBe(lang);
      expect(pages.open).toHaveBeenCalledExactlyOnceWith(opened);
    });

    it.each([
      { label: 'the language in use', lang: 'fr' },
      { label: 'a language the client does not speak', lang: 'de' },
      { label: 'no language', lang: undefined },
    ])('does nothing for $label', ({ lang }) => {
      const service = createService('fr');

      expect(service.openInPreferredLanguage(lang, '/patients')).toBe(false);
      expect(localStorage.getItem(LANGUAGE_KEY)).toBe('fr');
      expect(pages.open).not.toHaveBeenCalled();
    });
  });
});
