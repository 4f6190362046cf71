import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, input, output, signal } from '@angular/core';
import { FormField, form, min, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { toIsoDate } from '../../../core/dates/iso-date';
import { EmptyState } from '../../../core/display/empty-state';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberField } from '../../../core/forms/number-field';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { invoiceRules, isSettled } from '../../../records/invoice';
import {
  PAYMENT_METHODS,
  Payment,
  PaymentModel,
  emptyPaymentModel,
  isRefundable,
  paymentMethodLabel,
  paymentStatusLabel,
} from '../../../records/payment';
import { paymentRefunds } from '../../data/payment-refunds';
import { PAYMENTS_URL, PaymentService } from '../../../records/payment.service';
import { RefundButton } from '../refund-button/refund-button';

/** How many payments of one invoice the block lists. */
export const INVOICE_PAYMENTS_SIZE = 50;

/**
 * The payments of one invoice inside its dialog: the list, the refund of a
 * validated payment and, for those who may while something is owed, the
 * entry that records one. `changed` fires after each payment or refund: the
 * invoice's status and balance have moved.
 */
@Component({
  selector: 'app-invoice-payments',
  imports: [
    DatePipe,
    DateText,
    EmptyState,
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    MatTableModule,
    MoneyPipe,
    NumberField,
    RefundButton,
    StatusChip,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './invoice-payments.html',
  styleUrl: './invoice-payments.scss',
})
export class InvoicePayments {
  private readonly auth = inject(AuthService);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly paymentService = inject(PaymentService);

  readonly invoiceId = input.required<number>();
  readonly currency = input.required<string>();
  readonly locked = input.required<boolean>();
  readonly balanceDue = input.required<string>();
  readonly changed = output();

  readonly paymentsResource = apiResource(
    () => ({ url: PAYMENTS_URL, params: { invoice: this.invoiceId(), page_size: INVOICE_PAYMENTS_SIZE } }),
    { defaultValue: emptyPage<Payment>() },
  );
  protected readonly payments = computed(() => this.paymentsResource.value().results);

  readonly canRecordPayment = computed(() => invoiceRules.canRecordPayment(this.auth.roles()));
  readonly canRefund = computed(() => invoiceRules.canRefund(this.auth.roles()));
  /** The entry: for those who record payments, on an open invoice with something left to pay. */
  readonly showsEntry = computed(() => this.canRecordPayment() && !this.locked() && !isSettled({ balance_due: this.balanceDue() }));

  protected readonly refunds = paymentRefunds();
  protected readonly columns = computed(() => ['date', 'amount', 'method', 'status', ...(this.canRefund() ? ['refund'] : [])]);
  protected readonly methods = PAYMENT_METHODS;
  protected readonly methodLabel = paymentMethodLabel;
  protected readonly statusLabel = paymentStatusLabel;
  protected readonly isRefundable = isRefundable;
  protected readonly symbol = computed(() => currencySymbol(this.currency()));
  protected readonly fieldError = fieldError;

  protected readonly model = signal<PaymentModel>(emptyPaymentModel());
  protected readonly form = form(this.model, (path) => {
    required(path.amount, { message: translate('payments.amountRequired') });
    min(path.amount, 0.01, { message: translate('payments.amountPositive') });
    required(path.method);
    required(path.date);
  });

  protected async addPayment(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host);
    const model = this.model();
    const saved = await submitForm(
      this.form,
      () =>
        this.paymentService.create({
          invoice: this.invoiceId(),
          amount: model.amount!,
          method: model.method!,
          date: toIsoDate(model.date!),
        }),
      // Every refusal shows in the entry's own line, the balance it names included.
      { context: 'payments.saveError' },
    );
    if (saved) {
      this.form().reset(emptyPaymentModel());
      this.afterChange();
    }
  }

  /** A payment recorded or refunded: the invoice's status and balance have moved. */
  protected afterChange(): void {
    this.paymentsResource.reload();
    this.changed.emit();
  }
}
