import { DestroyRef, Directive, Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { MatMenuTrigger } from '@angular/material/menu';
import { MatSnackBar } from '@angular/material/snack-bar';

import { AuthService } from '../session/auth.service';

/**
 * Clears what floats above the page when the session ends: every dialog
 * (the help panel among them), every open menu and the snack bar. The
 * sign-in page that follows must be usable at once, and on a shared
 * front-desk computer nothing of the previous user's work may stay on screen.
 * Created when the client starts.
 */
@Injectable({ providedIn: 'root' })
export class OverlaySweep {
  private readonly dialog = inject(MatDialog);
  private readonly snackBar = inject(MatSnackBar);
  /** Menus have no registry of their own: their triggers enrol here (`SessionMenu`). */
  private readonly menus = new Set<MatMenuTrigger>();

  constructor() {
    // The service lives as long as the page, so the subscription does too.
    inject(AuthService).sessionEnded.subscribe(() => this.sweep());
  }

  /** Closes `trigger`'s menu when the session ends, for as long as the trigger lives. */
  enrol(trigger: MatMenuTrigger, destroyRef: DestroyRef): void {
    this.menus.add(trigger);
    destroyRef.onDestroy(() => this.menus.delete(trigger));
  }

  private sweep(): void {
    for (const trigger of this.menus) {
      trigger.closeMenu();
    }
    this.dialog.closeAll();
    this.snackBar.dismiss();
  }
}

/**
 * Put beside every menu trigger (it matches `matMenuTriggerFor`): its menu
 * closes with the session.
 */
@Directive({ selector: '[matMenuTriggerFor]' })
export class SessionMenu {
  constructor() {
    inject(OverlaySweep).enrol(inject(MatMenuTrigger), inject(DestroyRef));
  }
}
