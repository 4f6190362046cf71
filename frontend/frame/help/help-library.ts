import { Injectable, computed, signal } from '@angular/core';

import type { HelpTexts } from '../../i18n/help-text';
import { loadHelpTexts } from './help-catalogue';

export const LISTENED_KEY = 'korvel.help.listened';

/** The stored listened ids: a JSON array of ids; anything else is an empty list. */
export function parseListened(raw: string | null): string[] {
  if (raw === null) return [];
  try {
    const value: unknown = JSON.parse(raw);
    return Array.isArray(value) ? [...new Set(value.filter((id): id is string => typeof id === 'string'))] : [];
  } catch {
    return [];
  }
}

function readListened(): string[] {
  try {
    return parseListened(localStorage.getItem(LISTENED_KEY));
  } catch {
    return [];
  }
}

/**
 * The help texts of each language and, on this computer, which capsules were
 * played: what the panel and the help page read. Kept apart from the panel's
 * opener, which loads the panel's code only when it is first opened.
 */
@Injectable({ providedIn: 'root' })
export class HelpLibrary {
  /** In the order they were first played, as stored. */
  private readonly listenedIds = signal<readonly string[]>(readListened());
  readonly listened = computed(() => new Set(this.listenedIds()));

  private readonly textsByLanguage = new Map<string, Promise<HelpTexts>>();

  /** The text table of `language`, fetched once. */
  texts(language: string): Promise<HelpTexts> {
    let texts = this.textsByLanguage.get(language);
    if (!texts) {
      texts = loadHelpTexts(language);
      // A failed fetch (the client was updated meanwhile, say) is tried again next time.
      texts.catch(() => this.textsByLanguage.delete(language));
      this.textsByLanguage.set(language, texts);
    }
    return texts;
  }

  markListened(id: string): void {
    const ids = this.listenedIds();
    if (ids.includes(id)) return;
    const next = [...ids, id];
    this.listenedIds.set(next);
    try {
      localStorage.setItem(LISTENED_KEY, JSON.stringify(next));
    } catch {
      // Only the memory across reloads is lost.
    }
  }
}
