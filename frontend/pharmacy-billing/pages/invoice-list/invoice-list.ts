import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { statusTone } from '../../../core/labels/status-tone';
import { ExportAction, ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { AuthService } from '../../../core/session/auth.service';
import { INVOICE_DIALOG_SIZE, InvoiceForm, InvoiceFormData } from '../../components/invoice-form/invoice-form';
import {
  INVOICE_STATUSES,
  INVOICE_STATUS_LABELS,
  Invoice,
  invoicePdfName,
  invoiceRules,
  invoiceStatusLabel,
  showsBalanceDue,
} from '../../../records/invoice';
import { INVOICES_URL, InvoiceService } from '../../../records/invoice.service';

/** The clinic's invoices: search, status filter, the dialog, PDFs and the export. */
@Component({
  selector: 'app-invoice-list',
  imports: [
    DatePipe,
    ExportAction,
    ListAction,
    ListColumn,
    ListFrame,
    MoneyPipe,
    SelectFilter,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './invoice-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './invoice-list.scss'],
})
export class InvoiceList {
  private readonly auth = inject(AuthService);
  private readonly invoiceService = inject(InvoiceService);

  // Bound from the address's query parameters.
  readonly search = input<string>();
  readonly status = input<string>();
  readonly page = input(1, { transform: pageFromQuery });

  readonly list = listPage<Invoice>({
    url: INVOICES_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ search: this.search(), status: this.status() }),
  });
  readonly invoicesResource = this.list.resource;

  readonly canCreate = computed(() => invoiceRules.canCreate(this.auth.roles()));
  protected readonly statusLabels = INVOICE_STATUS_LABELS;
  protected readonly statusFilter: SelectFilterSettings = {
    values: INVOICE_STATUSES,
    labels: INVOICE_STATUS_LABELS,
    label: 'common.status',
    minWidth: 200,
  };
  protected readonly showsBalanceDue = showsBalanceDue;

  protected readonly cardFor = (invoice: Invoice): RecordCardData => {
    const label = invoiceStatusLabel(invoice.status);
    return {
      title: invoice.number || translate('common.draft'),
      subtitle: invoice.patient_display,
      icon: 'receipt_long',
      ...(label ? { status: { label, tone: statusTone(invoice.status) } } : {}),
      fields: [
        { label: translate('common.columns.date'), value: invoice.issue_date, date: 'mediumDate' },
        { label: translate('billing.total'), value: invoice.total_amount, currency: invoice.currency },
        ...(showsBalanceDue(invoice) ? [{ label: translate('billing.remaining'), value: invoice.balance_due, currency: invoice.currency }] : []),
      ],
    };
  };

  protected readonly frame: ListFrameSettings<Invoice> = {
    title: 'billing.title',
    search: { placeholder: 'common.invoiceFilterPlaceholder' },
    emptyIcon: 'receipt_long',
    emptyMessage: 'billing.empty',
    cardFor: this.cardFor,
    rowIds: true,
    rowActions: [
      {
        name: 'open',
        icon: (invoice) => (invoice.status === 'draft' ? 'edit' : 'visibility'),
        label: 'common.actions.open',
        run: (invoice) => this.open(invoice),
      },
      {
        name: 'pdf',
        icon: 'picture_as_pdf',
        label: 'common.actions.downloadPdf',
        run: (invoice) => this.downloadPdf(invoice),
        shows: (invoice) => invoice.status !== 'draft',
        busy: 'pdf',
      },
    ],
  };

  protected openNew(): void {
    if (this.canCreate()) {
      this.openForm(null);
    }
  }

  protected open(invoice: Invoice): void {
    this.openForm({ id: String(invoice.id) });
  }

  private openForm(data: InvoiceFormData): void {
    this.list.openDialog<InvoiceFormData, boolean>(InvoiceForm, { ...INVOICE_DIALOG_SIZE, data });
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The row waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected downloadPdf(invoice: Invoice): void {
    this.list.busy.run(invoice.id, 'pdf', () => openPdfStream(this.invoiceService.downloadPdf(invoice.id), invoicePdfName(invoice)));
  }

  /** Every invoice the user may see, whatever the filters on screen. */
  protected exportCsv(): void {
    this.list.exportCsv(() => this.invoiceService.exportCsv(), translate('exports.invoices'));
  }
}
