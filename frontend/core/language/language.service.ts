import { DOCUMENT } from '@angular/common';
import { Injectable, inject, signal } from '@angular/core';

import { inAppPath } from '../routing/in-app-path';
import { PageLoader } from './page-loader';

export const SUPPORTED_LANGS = ['fr', 'en'] as const;
export type Lang = (typeof SUPPORTED_LANGS)[number];

/** Each language named in itself, for the language menu. */
export const LANG_LABELS: Readonly<Record<Lang, string>> = { fr: 'Français', en: 'English' };

export const LANGUAGE_KEY = 'clinic_language';
const DEFAULT_LANG: Lang = 'en';

export function isSupportedLang(value: unknown): value is Lang {
  return SUPPORTED_LANGS.includes(value as Lang);
}

/**
 * The stored choice, else the first system language whose primary subtag is
 * French or English ("fr-SN", "FR-fr" → "fr"), else English.
 */
export function chooseStartLanguage(stored: string | null, systemLanguages: readonly string[]): Lang {
  if (isSupportedLang(stored)) {
    return stored;
  }
  for (const tag of systemLanguages) {
    const primary = tag.toLowerCase().split('-')[0];
    if (isSupportedLang(primary)) {
      return primary;
    }
  }
  return DEFAULT_LANG;
}

function systemLanguages(): readonly string[] {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  if (nav?.languages?.length) {
    return nav.languages;
  }
  return nav?.language ? [nav.language] : [];
}

function readStoredLanguage(): string | null {
  try {
    return localStorage.getItem(LANGUAGE_KEY);
  } catch {
    return null;
  }
}

function storeLanguage(lang: Lang): void {
  try {
    localStorage.setItem(LANGUAGE_KEY, lang);
  } catch {
    // The reload then starts in the system's language.
  }
}

/**
 * Decides the interface language once per page load. It never changes while
 * the page lives: every text, date format and the server's own texts follow
 * it, so a change is stored and the client starts again.
 */
@Injectable({ providedIn: 'root' })
export class LanguageService {
  private readonly pages = inject(PageLoader);
  private readonly lang = signal<Lang>(chooseStartLanguage(readStoredLanguage(), systemLanguages()));

  readonly current = this.lang.asReadonly();

  constructor() {
    inject(DOCUMENT).documentElement.lang = this.lang();
  }

  setLanguage(lang: Lang): void {
    storeLanguage(lang);
    if (lang !== this.lang()) {
      this.pages.reload();
    }
  }

  /**
   * Starts the client again in the account's language at `address` and
   * returns true; returns false, doing nothing, when the language is unknown
   * or already in use, so that the caller navigates in place. The address may
   * come from a link (the sign-in page's `returnUrl`): anything but a path of
   * this client opens "/".
   */
  openInPreferredLanguage(lang: unknown, address: string): boolean {
    if (!isSupportedLang(lang) || lang === this.lang()) {
      return false;
    }
    storeLanguage(lang);
    this.pages.open(inAppPath(address));
    return true;
  }
}
