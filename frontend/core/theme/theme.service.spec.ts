import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AccentPreference, ThemePreference, ThemeService } from './theme.service';

const THEME_KEY = 'clinic_theme_preference';
const ACCENT_KEY = 'clinic_accent_preference';
const root = document.documentElement;

function createService(stored: { theme?: string; accent?: string } = {}): ThemeService {
  if (stored.theme !== undefined) localStorage.setItem(THEME_KEY, stored.theme);
  if (stored.accent !== undefined) localStorage.setItem(ACCENT_KEY, stored.accent);
  return TestBed.inject(ThemeService);
}

function systemPrefersDark(dark: boolean): void {
  vi.stubGlobal('matchMedia', (query: string) => ({
    matches: dark && query === '(prefers-color-scheme: dark)',
    media: query,
  }));
}

describe('ThemeService', () => {
  beforeEach(() => {
    localStorage.clear();
    root.removeAttribute('data-theme');
    root.removeAttribute('data-accent');
  });

  afterEach(() => vi.unstubAllGlobals());

  describe('init from stored choices', () => {
    it.each([
      { stored: {}, theme: 'system', accent: 'ocean', dataTheme: null, dataAccent: null },
      { stored: { theme: 'dark', accent: 'teal' }, theme: 'dark', accent: 'teal', dataTheme: 'dark', dataAccent: 'teal' },
      { stored: { theme: 'light', accent: 'sky' }, theme: 'light', accent: 'sky', dataTheme: 'light', dataAccent: 'sky' },
      { stored: { theme: 'system', accent: 'ocean' }, theme: 'system', accent: 'ocean', dataTheme: null, dataAccent: null },
      { stored: { theme: 'sepia', accent: 'red' }, theme: 'system', accent: 'ocean', dataTheme: null, dataAccent: null },
      { stored: { theme: 'Dark', accent: '' }, theme: 'system', accent: 'ocean', dataTheme: null, dataAccent: null },
    ])('stored $stored → $theme/$accent', ({ stored, theme, accent, dataTheme, dataAccent }) => {
      const service = createService(stored);

      service.init();

      expect(service.current()).toBe(theme);
      expect(service.currentAccent()).toBe(accent);
      expect(root.getAttribute('data-theme')).toBe(dataTheme);
      expect(root.getAttribute('data-accent')).toBe(dataAccent);
    });
  });

  describe('changing a choice', () => {
    // Start from the opposite state so removing an attribute is really exercised.
    it.each<{ set: 'theme' | 'accent'; value: ThemePreference | AccentPreference; key: string; attr: string; expected: string | null }>([
      { set: 'theme', value: 'dark', key: THEME_KEY, attr: 'data-theme', expected: 'dark' },
      { set: 'theme', value: 'light', key: THEME_KEY, attr: 'data-theme', expected: 'light' },
      { set: 'theme', value: 'system', key: THEME_KEY, attr: 'data-theme', expected: null },
      { set: 'accent', value: 'sky', key: ACCENT_KEY, attr: 'data-accent', expected: 'sky' },
      { set: 'accent', value: 'teal', key: ACCENT_KEY, attr: 'data-accent', expected: 'teal' },
      { set: 'accent', value: 'ocean', key: ACCENT_KEY, attr: 'data-accent', expected: null },
    ])('set $set to $value', ({ set, value, key, attr, expected }) => {
      const service = createService({ theme: value === 'dark' ? 'light' : 'dark', accent: value === 'teal' ? 'sky' : 'teal' });
      service.init();

      if (set === 'theme') {
        service.setTheme(value as ThemePreference);
        expect(service.current()).toBe(value);
      } else {
        service.setAccent(value as AccentPreference);
        expect(service.currentAccent()).toBe(value);
      }

      expect(localStorage.getItem(key)).toBe(value);
      expect(root.getAttribute(attr)).toBe(expected);
    });
  });

  describe('effectiveTheme', () => {
    it.each<{ choice: ThemePreference; systemDark: boolean; expected: 'light' | 'dark' }>([
      { choice: 'light', systemDark: true, expected: 'light' },
      { choice: 'dark', systemDark: false, expected: 'dark' },
      { choice: 'system', systemDark: true, expected: 'dark' },
      { choice: 'system', systemDark: false, expected: 'light' },
    ])('$choice with system dark=$systemDark → $expected', ({ choice, systemDark, expected }) => {
      systemPrefersDark(systemDark);
      const service = createService({ theme: choice });

      expect(service.effectiveTheme()).toBe(expected);
    });

    it('follows the system preference at the moment of the call', () => {
      const service = createService();
      systemPrefersDark(false);
      expect(service.effectiveTheme()).toBe('light');

      systemPrefersDark(true);
      expect(service.effectiveTheme()).toBe('dark');
    });
  });
});
