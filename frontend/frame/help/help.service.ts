import { Injectable, computed, inject, signal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { isHandset } from '../../core/display/handset';
import type { HelpTexts } from '../../i18n/help-text';
import { loadHelpTexts } from './help-catalogue';

export const HELP_PANEL_ID = 'help-panel';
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

/** Opens the help panel and remembers, on this computer, which capsules were played. */
@Injectable({ providedIn: 'root' })
export class HelpService {
  private readonly dialog = inject(MatDialog);
  readonly isHandset = isHandset();

  /** In the order they were first played, as stored. */
  private readonly listenedIds = signal<readonly string[]>(readListened());
  readonly listened = computed(() => new Set(this.listenedIds()));

  private readonly textsByLanguage = new Map<string, Promise<HelpTexts>>();
  private opening = false;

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

  /** Opens the panel unless it is open, or on its way: a second press while its code loads stacks nothing. */
  async open(): Promise<void> {
    if (this.opening || this.dialog.getDialogById(HELP_PANEL_ID)) return;
    this.opening = true;
    try {
      const { HelpPanel } = await import('./help-panel');
      if (this.dialog.getDialogById(HELP_PANEL_ID)) return;
      const handset = this.isHandset();
      this.dialog.open(HelpPanel, {
        id: HELP_PANEL_ID,
        panelClass: ['help-panel-dialog', handset ? 'help-panel-sheet' : 'help-panel-side'],
        autoFocus: 'first-tabbable',
        ...(handset
          ? { width: '100vw', maxWidth: '100vw', height: '85vh', position: { bottom: '0' } }
          : { width: '460px', maxWidth: '95vw', height: '100vh', maxHeight: '100vh', position: { top: '0', right: '0' } }),
      });
    } finally {
      this.opening = false;
    }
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
