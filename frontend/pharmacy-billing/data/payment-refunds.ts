import { inject } from '@angular/core';
import { translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { Confirmation } from '../../core/dialogs/confirmation';
import { BusyActions } from '../../core/lists/busy-actions';
import { Payment } from '../../records/payment';
import { PaymentService } from '../../records/payment.service';

/** Every refund of a list shares one busy mark: no second one starts while one runs. */
const REFUNDS = 'refunds';

/**
 * Refunding a payment, the same from the invoice dialog and from the payments
 * page: the question with the amount as the server wrote it, the call, then
 * the reloads the caller names. A failed refund shows nothing and changes
 * nothing on screen. Create it while the component is built.
 */
export class PaymentRefunds {
  private readonly confirmation = inject(Confirmation);
  private readonly paymentService = inject(PaymentService);
  private readonly busy = new BusyActions();

  /** A refund runs, from the press (its question included) to its answer. */
  isRunning(): boolean {
    return this.busy.isBusy(REFUNDS);
  }

  /** That payment's refund runs. */
  isRefunding(payment: Payment): boolean {
    return this.busy.isBusy(REFUNDS, String(payment.id));
  }

  /** `onInvoice`: the question names the invoice too, as the payments page asks it. */
  refund(payment: Payment, onInvoice: boolean, reload: () => void): void {
    const question = onInvoice
      ? translate('payments.confirmRefundInvoice', { amount: payment.amount, invoice: payment.invoice_number })
      : translate('payments.confirmRefund', { amount: payment.amount });
    const askThenSend = async () => {
      if (await this.confirmation.ask(question)) {
        await firstValueFrom(this.paymentService.refund(payment.id));
        reload();
      }
    };
    // On failure the payment stays validated on screen, as it is on the server.
    this.busy.run(REFUNDS, String(payment.id), askThenSend, { error: () => undefined });
  }
}

export function paymentRefunds(): PaymentRefunds {
  return new PaymentRefunds();
}
