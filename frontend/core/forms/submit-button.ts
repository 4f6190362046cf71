import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';

/**
 * The submit button of every form: `<app-submit-button [busy]="form().submitting()">Enregistrer</app-submit-button>`
 * inside the `<form>`. While busy it is disabled and a spinner covers its
 * label, which keeps the button's width and stays its accessible name.
 * Sizes and colours come from the host: the button fills it, and the kit's
 * button tokens set on the host reach it.
 */
@Component({
  selector: 'app-submit-button',
  imports: [MatButtonModule, MatProgressSpinnerModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: inline-flex;
    }

    button {
      flex: 1 1 auto;
      position: relative;
    }

    .busy .label {
      opacity: 0;
    }

    mat-spinner {
      position: absolute;
      inset: 0;
      margin: auto;
    }
  `,
  template: `
    <button mat-flat-button type="submit" [class.busy]="busy()" [disabled]="busy() || disabled()" [attr.aria-busy]="busy() || null">
      <span class="label"><ng-content /></span>
      @if (busy()) {
        <mat-spinner diameter="20" aria-hidden="true" />
      }
    </button>
  `,
})
export class SubmitButton {
  /** The form is being sent. */
  readonly busy = input(false);
  /** Nothing to send yet (no photo chosen, say). */
  readonly disabled = input(false);
}
