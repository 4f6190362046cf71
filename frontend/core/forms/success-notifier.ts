import { Injectable, inject } from '@angular/core';
import { MatSnackBar } from '@angular/material/snack-bar';

export const SUCCESS_NOTICE_MS = 3000;

/** The short green notice that confirms a success; a new one replaces the one on screen. */
@Injectable({ providedIn: 'root' })
export class SuccessNotifier {
  private readonly snackBar = inject(MatSnackBar);

  show(message: string): void {
    this.snackBar.open(message, undefined, { duration: SUCCESS_NOTICE_MS, panelClass: 'app-snackbar-success' });
  }
}
