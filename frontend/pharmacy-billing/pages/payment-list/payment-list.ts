import { ChangeDetectionStrategy, Component, computed, inject, input, viewChild } from '@angular/core';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { statusTone } from '../../../core/labels/status-tone';
import { DateRangeFilter } from '../../../core/lists/date-range-filter';
import { ExportAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings, RowActions } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { RowActionList } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { AuthService } from '../../../core/session/auth.service';
import { CashSummary } from '../../../widgets/cash-summary/cash-summary';
import { RefundButton } from '../../components/refund-button/refund-button';
import { invoiceRules } from '../../../records/invoice';
import {
  PAYMENT_METHODS,
  PAYMENT_METHOD_LABELS,
  PAYMENT_STATUSES,
  PAYMENT_STATUS_LABELS,
  Payment,
  filterParams,
  isRefundable,
  paymentMethodLabel,
  paymentStatusLabel,
  sameParams,
} from '../../../records/payment';
import { paymentRefunds } from '../../data/payment-refunds';
import { PAYMENTS_URL, PaymentService } from '../../../records/payment.service';

/** Every payment of the clinic: filters, the cash summary of the filtered period, receipts, refunds, the export. */
@Component({
  selector: 'app-payment-list',
  imports: [
    CashSummary,
    DateRangeFilter,
    ExportAction,
    ListColumn,
    ListFrame,
    MoneyPipe,
    RefundButton,
    RouterLink,
    RowActionList,
    RowActions,
    SelectFilter,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './payment-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './payment-list.scss'],
})
export class PaymentList {
  private readonly auth = inject(AuthService);
  private readonly paymentService = inject(PaymentService);

  // Bound from the address's query parameters.
  readonly search = input<string>();
  readonly status = input<string>();
  readonly method = input<string>();
  readonly dateFrom = input<string>();
  readonly dateTo = input<string>();
  readonly page = input(1, { transform: pageFromQuery });

  /**
   * The filters the list, the export and the summary share: one object that
   * changes only when a filter does, so that paging asks no new summary.
   */
  readonly filterParams = computed(
    () =>
      filterParams({
        search: this.search(),
        status: this.status(),
        method: this.method(),
        dateFrom: this.dateFrom(),
        dateTo: this.dateTo(),
      }),
    { equal: sameParams },
  );
  readonly hasPeriod = computed(() => !!this.dateFrom() || !!this.dateTo());
  readonly list = listPage<Payment>({ url: PAYMENTS_URL, page: this.page, text: this.search, filters: () => this.filterParams() });
  readonly paymentsResource = this.list.resource;

  readonly canRefund = computed(() => invoiceRules.canRefund(this.auth.roles()));
  readonly canSeeCashSummary = computed(() => invoiceRules.canSeeCashSummary(this.auth.roles()));
  private readonly cashSummary = viewChild(CashSummary);

  protected readonly refunds = paymentRefunds();
  protected readonly statusLabels = PAYMENT_STATUS_LABELS;
  protected readonly methodOf = (payment: Payment) => paymentMethodLabel(payment.method);
  protected readonly isRefundable = isRefundable;

  protected readonly cardFor = (payment: Payment): RecordCardData => {
    const label = paymentStatusLabel(payment.status);
    return {
      title: payment.patient_display,
      subtitle: payment.invoice_number,
      icon: 'payments',
      ...(label ? { status: { label, tone: statusTone(payment.status) } } : {}),
      fields: [
        { label: translate('payments.amount'), value: payment.amount, currency: payment.currency },
        { label: translate('payments.method'), value: paymentMethodLabel(payment.method) },
        { label: translate('common.columns.date'), value: payment.date, date: 'mediumDate' },
      ],
    };
  };

  protected readonly statusFilter: SelectFilterSettings = { values: PAYMENT_STATUSES, labels: PAYMENT_STATUS_LABELS, label: 'common.status' };
  protected readonly methodFilter: SelectFilterSettings = {
    name: 'method',
    label: 'payments.method',
    allLabel: 'common.allFeminine',
    values: PAYMENT_METHODS,
    labels: PAYMENT_METHOD_LABELS,
  };

  protected readonly frame: ListFrameSettings<Payment> = {
    title: 'payments.title',
    search: { placeholder: 'common.invoiceFilterPlaceholder' },
    emptyIcon: 'payments',
    emptyMessage: 'payments.empty',
    cardFor: this.cardFor,
    rowIds: true,
    rowActions: [
      {
        name: 'receipt',
        icon: 'picture_as_pdf',
        label: 'payments.downloadReceipt',
        run: (payment) => this.downloadReceipt(payment),
        busy: 'receipt',
      },
    ],
  };

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The row waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected downloadReceipt(payment: Payment): void {
    this.list.busy.run(payment.id, 'receipt', () => openPdfStream(this.paymentService.downloadReceiptPdf(payment.id)));
  }

  protected afterRefund(): void {
    this.list.reload();
    this.cashSummary()?.reload();
  }

  /** The payments the filters select, without paging. */
  protected exportCsv(): void {
    this.list.exportCsv(() => this.paymentService.exportCsv(this.filterParams()), translate('exports.payments'));
  }
}
