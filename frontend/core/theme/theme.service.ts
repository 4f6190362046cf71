import { DOCUMENT } from '@angular/common';
import { Injectable, inject, signal } from '@angular/core';

export type ThemePreference = 'light' | 'dark' | 'system';
export type AccentPreference = 'ocean' | 'teal' | 'sky';
export type EffectiveTheme = 'light' | 'dark';

const THEME_KEY = 'clinic_theme_preference';
const ACCENT_KEY = 'clinic_accent_preference';

const THEMES: readonly ThemePreference[] = ['light', 'dark', 'system'];
const ACCENTS: readonly AccentPreference[] = ['ocean', 'teal', 'sky'];

function readChoice<T extends string>(key: string, allowed: readonly T[], fallback: T): T {
  const stored = localStorage.getItem(key);
  return allowed.find((value) => value === stored) ?? fallback;
}

/**
 * Theme and accent belong to the device, not the account: they live in local
 * storage and survive sign-out. The style sheet does the rest from the two
 * attributes on the root element, so a change needs no reload.
 */
@Injectable({ providedIn: 'root' })
export class ThemeService {
  private readonly root = inject(DOCUMENT).documentElement;
  private readonly theme = signal(readChoice(THEME_KEY, THEMES, 'system'));
  private readonly accent = signal(readChoice(ACCENT_KEY, ACCENTS, 'ocean'));

  readonly current = this.theme.asReadonly();
  readonly currentAccent = this.accent.asReadonly();

  init(): void {
    this.applyTheme(this.theme());
    this.applyAccent(this.accent());
  }

  setTheme(theme: ThemePreference): void {
    this.theme.set(theme);
    localStorage.setItem(THEME_KEY, theme);
    this.applyTheme(theme);
  }

  setAccent(accent: AccentPreference): void {
    this.accent.set(accent);
    localStorage.setItem(ACCENT_KEY, accent);
    this.applyAccent(accent);
  }

  /**
   * Reads the system preference only at call time: callers that pick an asset
   * from it follow changes of the choice, not of the system setting.
   */
  effectiveTheme(): EffectiveTheme {
    const theme = this.theme();
    if (theme !== 'system') {
      return theme;
    }
    return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  }

  // "system" and "ocean" are the style sheet's defaults, expressed by the absence of the attribute.
  private applyTheme(theme: ThemePreference): void {
    if (theme === 'system') {
      this.root.removeAttribute('data-theme');
    } else {
      this.root.setAttribute('data-theme', theme);
    }
  }

  private applyAccent(accent: AccentPreference): void {
    if (accent === 'ocean') {
      this.root.removeAttribute('data-accent');
    } else {
      this.root.setAttribute('data-accent', accent);
    }
  }
}
