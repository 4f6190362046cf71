import { ChangeDetectionStrategy, Component, DOCUMENT, DestroyRef, Injectable, inject, signal } from '@angular/core';
import { MAT_DIALOG_DATA, MatDialog, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { returnFocus } from './focus-return';
import { KeyPresses } from './key-presses';

interface Question {
  message: string;
}

/**
 * How long a question takes no answer after it opens. The second click of a
 * double click on the button that asked it comes within this time (half a
 * second apart at most, as systems set it by default) and lands on the
 * question, on its backdrop or on one of its buttons: it must not answer.
 * Nor must a second press of the key that asked it, which finds Yes focused.
 */
export const QUESTION_SETTLE_MS = 500;

/**
 * A yes-or-no question; closing it any other way than "yes" counts as no.
 * Until it has settled, clicks reach none of its buttons and its backdrop
 * closes nothing. No key answers it unless pressed after it settled: a key
 * already down when it opened, held and repeating, answers nothing until it
 * is let go and pressed again. When the window loses the focus, it settles
 * anew once the focus is back, and a key that was down meanwhile answers
 * nothing until the page has seen it let go.
 */
@Component({
  selector: 'app-confirm-dialog',
  imports: [MatButtonModule, MatDialogModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { '[style.pointer-events]': 'settling() ? "none" : null' },
  styles: `
    p {
      margin: 0;
      font-size: 0.9375rem;
      color: var(--color-text-primary);
    }
  `,
  template: `
    <div class="app-dialog-header">
      <h2 mat-dialog-title>{{ 'common.actions.confirm' | transloco }}</h2>
      <button mat-icon-button type="button" [mat-dialog-close]="false" [attr.aria-label]="'common.actions.close' | transloco">
        <mat-icon>close</mat-icon>
      </button>
    </div>
    <mat-dialog-content>
      <p>{{ question.message }}</p>
    </mat-dialog-content>
    <mat-dialog-actions align="end">
      <button mat-button type="button" class="no" [mat-dialog-close]="false">{{ 'common.actions.no' | transloco }}</button>
      <button mat-flat-button type="button" class="yes" [mat-dialog-close]="true" cdkFocusInitial>
        {{ 'common.actions.yes' | transloco }}
      </button>
    </mat-dialog-actions>
  `,
})
export class ConfirmDialog {
  protected readonly question = inject<Question>(MAT_DIALOG_DATA);
  protected readonly settling = signal(true);

  constructor() {
    const ref = inject(MatDialogRef);
    ref.disableClose = true;
    const keys = inject(KeyPresses).holdBack(QUESTION_SETTLE_MS, (settled) => {
      ref.disableClose = !settled;
      this.settling.set(!settled);
    });
    inject(DestroyRef).onDestroy(() => keys.release());
  }
}

/**
 * Asks before an action (deactivating, cancelling, refunding ...). A dialog
 * of the page rather than the browser's own `confirm`, which the desktop
 * host's web view would title with its internal address.
 */
@Injectable({ providedIn: 'root' })
export class Confirmation {
  private readonly dialog = inject(MatDialog);
  private readonly document = inject(DOCUMENT);

  /**
   * Resolves to true only when the user answers yes. The keyboard's place
   * goes back to the element that had it when the question opened, once
   * that element can take it: the kit's own return finds a row's button
   * still disabled by the action that asked, and leaves the focus on the
   * page's body.
   */
  async ask(message: string): Promise<boolean> {
    const active = this.document.activeElement;
    const asker = active instanceof HTMLElement && active !== this.document.body ? active : null;
    const ref = this.dialog.open<ConfirmDialog, Question, boolean>(ConfirmDialog, {
      data: { message },
      width: '420px',
      maxWidth: '95vw',
      restoreFocus: false,
    });
    const answer = (await firstValueFrom(ref.afterClosed())) === true;
    if (asker) {
      returnFocus(asker);
    }
    return answer;
  }
}
