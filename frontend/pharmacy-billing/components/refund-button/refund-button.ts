import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { BusyButton } from '../../../core/lists/busy-actions';
import { Payment } from '../../../records/payment';
import { PaymentRefunds } from '../../data/payment-refunds';

/**
 * The refund of one payment, in the invoice dialog's payments and on the
 * payments page: asks, sends, then `refunded` fires for the reloads. Disabled
 * while any refund of its `refunds` is being sent.
 */
@Component({
  selector: 'app-refund-button',
  imports: [BusyButton, MatButtonModule, MatIconModule, MatTooltipModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <button
      mat-icon-button
      type="button"
      class="refund"
      [disabled]="refunds().isRunning()"
      [appBusy]="refunds().isRefunding(payment())"
      [matTooltip]="'payments.refund' | transloco"
      [attr.aria-label]="'payments.refund' | transloco"
      (click)="refund()"
    >
      <mat-icon>undo</mat-icon>
    </button>
  `,
})
export class RefundButton {
  readonly payment = input.required<Payment>();
  readonly refunds = input.required<PaymentRefunds>();
  /** The question names the invoice too, as the payments page asks it. */
  readonly onInvoice = input(false);
  readonly refunded = output();

  protected refund(): void {
    this.refunds().refund(this.payment(), this.onInvoice(), () => this.refunded.emit());
  }
}
