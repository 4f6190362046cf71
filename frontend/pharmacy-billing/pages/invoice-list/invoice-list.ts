import { DatePipe, NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { openPdfStream, saveFile } from '../../../core/documents/document-delivery';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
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
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatTableModule,
    MatTooltipModule,
    MoneyPipe,
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './invoice-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './invoice-list.scss'],
})
export class InvoiceList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly invoiceService = inject(InvoiceService);

  // Bound from the address's query parameters.
  readonly search = input<string>();
  readonly status = input<string>();
  readonly page = input(1, { transform: pageFromQuery });

  readonly list = listNavigation(this.search);
  readonly invoicesResource = apiResource(
    () => ({ url: INVOICES_URL, params: listParams(this.page(), { search: this.search(), status: this.status() }) }),
    { defaultValue: emptyPage<Invoice>() },
  );
  protected readonly rows = computed(() => this.invoicesResource.value().results);
  protected readonly totalCount = computed(() => this.invoicesResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canCreate = computed(() => invoiceRules.canCreate(this.auth.roles()));

  protected readonly displayedColumns = ['number', 'patient', 'total', 'status', 'actions'];
  protected readonly statuses = INVOICE_STATUSES;
  protected readonly statusLabels = INVOICE_STATUS_LABELS;
  protected readonly statusLabel = invoiceStatusLabel;
  protected readonly showsBalanceDue = showsBalanceDue;

  protected cardFor(invoice: Invoice): RecordCardData {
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
  }

  protected openNew(): void {
    if (this.canCreate()) {
      this.openForm(null);
    }
  }

  protected open(invoice: Invoice): void {
    this.openForm({ id: String(invoice.id) });
  }

  private openForm(data: InvoiceFormData): void {
    this.dialog
      .open<InvoiceForm, InvoiceFormData, boolean>(InvoiceForm, { ...INVOICE_DIALOG_SIZE, data })
      .afterClosed()
      .subscribe((reload) => {
        if (reload === true) {
          this.invoicesResource.reload();
        }
      });
  }

  /** Straight from the click: in a browser the tab must open before the request goes out. */
  protected downloadPdf(invoice: Invoice): void {
    void openPdfStream(this.invoiceService.downloadPdf(invoice.id), invoicePdfName(invoice));
  }

  /** Every invoice the user may see, whatever the filters on screen. */
  protected exportCsv(): void {
    this.invoiceService.exportCsv().subscribe({
      next: (bytes) => void saveFile(bytes, translate('exports.invoices')),
      error: () => undefined,
    });
  }
}
