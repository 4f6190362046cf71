import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { isHandset } from '../../core/display/handset';

export const HELP_PANEL_ID = 'help-panel';

/** Opens the help panel, its code loaded on the first opening. */
@Injectable({ providedIn: 'root' })
export class HelpService {
  private readonly dialog = inject(MatDialog);
  readonly isHandset = isHandset();

  private opening = false;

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
}
