import { inject, linkedSignal } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { Router } from '@angular/router';

import { isHandset } from '../../core/display/handset';
import { AuthService } from '../../core/session/auth.service';
import { ChangePasswordDialog } from '../change-password-dialog/change-password-dialog';

/** The own-account dialogs of both frames open at this size. */
export const ACCOUNT_DIALOG = { width: '480px', maxWidth: '95vw' } as const;

/**
 * The side menu of the staff and patient frames: docked and open on a wide
 * window, a closed drawer over the content on a handset, where choosing a
 * page closes it again. Crossing the breakpoint resets it. Create it while
 * the frame is built.
 */
export class FrameDrawer {
  readonly isHandset = isHandset();
  readonly open = linkedSignal(() => !this.isHandset());

  toggle(): void {
    this.open.update((open) => !open);
  }

  show(): void {
    this.open.set(true);
  }

  /** A page was chosen in the menu. */
  onItemChosen(): void {
    if (this.isHandset()) {
      this.open.set(false);
    }
  }
}

/**
 * What the account menu of both frames does: the password dialog, and signing
 * out onto the sign-in page. Create it while the frame is built.
 */
export class FrameAccount {
  private readonly auth = inject(AuthService);
  private readonly router = inject(Router);
  private readonly dialog = inject(MatDialog);

  openChangePassword(): void {
    this.dialog.open(ChangePasswordDialog, ACCOUNT_DIALOG);
  }

  logout(): void {
    this.auth.logout();
    void this.router.navigateByUrl('/login');
  }
}
