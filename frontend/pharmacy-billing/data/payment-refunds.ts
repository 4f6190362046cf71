import { inject, signal } from '@angular/core';
import { translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { Confirmation } from '../../core/dialogs/confirmation';
import { Payment } from './payment';
import { PaymentService } from './payment.service';

/**
 * Refunding a payment, the same from the invoice dialog and from the payments
 * page: the question with the amount as the server wrote it, the call, then
 * the reloads the caller names. A failed refund shows nothing and changes
 * nothing on screen. Create it while the component is built.
 */
export class PaymentRefunds {
  private readonly confirmation = inject(Confirmation);
  private readonly paymentService = inject(PaymentService);

  /** The payment whose refund is being sent: no second one starts meanwhile. */
  readonly running = signal<number | null>(null);

  /** `onInvoice`: the question names the invoice too, as the payments page asks it. */
  async refund(payment: Payment, onInvoice: boolean, reload: () => void): Promise<void> {
    if (this.running() !== null) {
      return;
    }
    const question = onInvoice
      ? translate('payments.confirmRefundInvoice', { amount: payment.amount, invoice: payment.invoice_number })
      : translate('payments.confirmRefund', { amount: payment.amount });
    if (!(await this.confirmation.ask(question))) {
      return;
    }
    this.running.set(payment.id);
    try {
      await firstValueFrom(this.paymentService.refund(payment.id));
      reload();
    } catch {
      // The payment stays validated on screen, as it is on the server.
    } finally {
      this.running.set(null);
    }
  }
}

export function paymentRefunds(): PaymentRefunds {
  return new PaymentRefunds();
}
