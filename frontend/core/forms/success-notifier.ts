import { Injectable, inject } from '@angular/core';
import { MatSnackBar } from '@angular/material/snack-bar';

export const SUCCESS_NOTICE_MS = 3000;

/** A notice that stays longer than the short confirmation, or offers a next step. */
export interface NoticeOptions {
  /** How long it stays, in milliseconds. */
  duration: number;
  /** Drawn on the green success surface; a plain notice otherwise (an unknown code, a failed download). */
  success: boolean;
  /** The label of the notice's button; pressing it closes the notice. */
  action?: string;
  /**
   * What the button does besides closing. It runs straight from the press,
   * so that a PDF it opens in a plain browser gets its tab from the user's gesture.
   */
  onAction?: () => void;
}

/** The notices at the foot of the window; a new one replaces the one on screen. */
@Injectable({ providedIn: 'root' })
export class SuccessNotifier {
  private readonly snackBar = inject(MatSnackBar);

  /** The short green notice that confirms a success. */
  show(message: string): void {
    this.notify(message, { duration: SUCCESS_NOTICE_MS, success: true });
  }

  /** A notice of its own duration, with a button when `action` is given: the print offer after a booking. */
  notify(message: string, options: NoticeOptions): void {
    const notice = this.snackBar.open(message, options.action, {
      duration: options.duration,
      panelClass: options.success ? 'app-snackbar-success' : undefined,
    });
    const onAction = options.onAction;
    if (onAction) {
      // Fires only while this notice is open: one that timed out or was replaced offers nothing more.
      notice.onAction().subscribe(() => onAction());
    }
  }
}
