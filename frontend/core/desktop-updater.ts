import { Injectable, inject } from '@angular/core';
import { MatSnackBar } from '@angular/material/snack-bar';
import { translate } from '@jsverse/transloco';

import { isDesktopShell } from './desktop-shell';
import type { UpdateDescriptor } from './updater/updater-commands';

const PROMPT_MS = 30_000;
const FAILURE_NOTICE_MS = 8000;

const loadCommands = () => import('./updater/updater-commands');

/**
 * Offers, inside the desktop host, the newer version that the host's updater
 * finds, once per start. The host checks once per start of the program and
 * answers a later check of the same run (the page loaded again, as signing in
 * does) with null, so a run shows the prompt once. Nothing is remembered
 * across starts: a prompt that goes away unanswered, or an install that
 * failed, comes back at the next start.
 */
@Injectable({ providedIn: 'root' })
export class DesktopUpdater {
  private readonly snackBar = inject(MatSnackBar);

  /** Asks the host once; returns when the answer is in and, if need be, the prompt is up. */
  async checkOnStartup(): Promise<void> {
    // A plain browser has no updater, and nothing may be sent anywhere else.
    if (!isDesktopShell()) return;
    try {
      const commands = await loadCommands();
      const update = await commands.checkForUpdate();
      if (update === null) return;
      const prompt = this.snackBar.open(
        translate('updater.available', { version: update.version }),
        translate('updater.install'),
        { duration: PROMPT_MS },
      );
      // Fires only while the prompt is open, so a closed prompt's update is never installed.
      prompt.onAction().subscribe(() => void this.install(update));
    } catch (error) {
      // The user can do nothing about a failed check; the next start tries again.
      console.warn('Vérification des mises à jour impossible', error);
    }
  }

  /** Downloads and installs the update, then restarts; a failure is told to the user and never thrown. */
  async install(update: UpdateDescriptor): Promise<void> {
    // No duration: it stays until the program ends or another notice takes its place.
    this.snackBar.open(translate('updater.downloading'));
    try {
      const commands = await loadCommands();
      await commands.downloadAndInstall(update.rid);
      // Reached only where the host returns from installing instead of ending.
      await commands.restart();
    } catch (error) {
      console.error(error);
      this.snackBar.open(translate('updater.failed'), undefined, { duration: FAILURE_NOTICE_MS });
    }
  }
}
