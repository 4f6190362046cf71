import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { openPdfStream } from '../../../core/documents/document-delivery';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { BusyButton } from '../../../core/lists/busy-actions';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { INVOICE_STATUS_LABELS, Invoice } from '../../../records/invoice';
import { INVOICES_URL, InvoiceService } from '../../../records/invoice.service';
import { PortalCardList } from '../../components/portal-card-list/portal-card-list';
import { invoiceHasPdf, invoiceTitle, showsBalance } from '../../data/portal-records';

/** The patient's invoices, drafts included, each in its own currency, with what is left to pay. */
@Component({
  selector: 'app-portal-invoices',
  imports: [BusyButton, DatePipe, MatButtonModule, MatIconModule, MatTooltipModule, MoneyPipe, PortalCardList, StatusChip, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../components/portal-card.scss'],
  template: `
    <app-portal-card-list
      title="portal.nav.invoices"
      emptyMessage="portal.invoices.empty"
      emptyIcon="receipt_long"
      [list]="list"
    >
      <ng-template #card let-invoice>
        <article class="portal-card invoice" [class]="'tone-' + tone(invoice.status)">
          <div class="card-head">
            <span class="card-title number">{{ title(invoice) }}</span>
            <app-status-chip [status]="invoice.status" [label]="statusLabels[invoice.status]" />
          </div>
          <p class="card-line date">{{ invoice.issue_date | date: 'mediumDate' }}</p>
          <div class="card-foot">
            <div>
              <p class="total">{{ 'portal.invoices.total' | transloco: { amount: invoice.total_amount | money: invoice.currency } }}</p>
              @if (showsBalance(invoice)) {
                <p class="balance warning-text">
                  {{ 'portal.invoices.balance' | transloco: { amount: invoice.balance_due | money: invoice.currency } }}
                </p>
              }
            </div>
            @if (hasPdf(invoice)) {
              <button
                mat-icon-button
                type="button"
                class="pdf"
                [disabled]="list.busy.isBusy(invoice.id)"
                [appBusy]="list.busy.isBusy(invoice.id, 'pdf')"
                [matTooltip]="'common.actions.downloadPdf' | transloco"
                [attr.aria-label]="'common.actions.downloadPdf' | transloco"
                (click)="openPdf(invoice)"
              >
                <mat-icon>picture_as_pdf</mat-icon>
              </button>
            }
          </div>
        </article>
      </ng-template>
    </app-portal-card-list>
  `,
})
export class PortalInvoices {
  private readonly invoiceService = inject(InvoiceService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });

  readonly list = listPage<Invoice>({ url: INVOICES_URL, page: this.page });
  readonly invoicesResource = this.list.resource;

  protected readonly statusLabels = INVOICE_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly title = invoiceTitle;
  protected readonly showsBalance = showsBalance;
  protected readonly hasPdf = invoiceHasPdf;

  protected tone(status: string): string {
    return statusTone(status);
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The card waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected openPdf(invoice: Invoice): void {
    this.list.busy.run(invoice.id, 'pdf', () => openPdfStream(this.invoiceService.downloadPdf(invoice.id)));
  }
}
