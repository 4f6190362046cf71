import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { openPdfStream } from '../../../core/documents/document-delivery';
import { LanguageService } from '../../../core/language/language.service';
import { BusyButton } from '../../../core/lists/busy-actions';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { AbnormalMark } from '../../../widgets/abnormal-mark/abnormal-mark';
import { LabOrder, LabOrderItem, referenceRange } from '../../../records/laboratory';
import { LAB_ORDERS_URL, LaboratoryService } from '../../../records/laboratory.service';
import { PortalCardList } from '../../components/portal-card-list/portal-card-list';
import { isAbnormalItem, labValue } from '../../data/portal-records';

/** The patient's validated laboratory orders: each result against its range, the report and attachments. */
@Component({
  selector: 'app-portal-lab-results',
  imports: [AbnormalMark, BusyButton, DatePipe, MatButtonModule, MatIconModule, MatTooltipModule, PortalCardList, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../components/portal-card.scss'],
  styles: `
    .items {
      display: flex;
      flex-direction: column;
      margin: var(--space-2) 0;
      padding: 0;
      list-style: none;
    }

    .item {
      display: grid;
      /* Each row is a grid of its own: fractions only, so the columns line up whatever a row holds. */
      grid-template-columns: minmax(0, 2fr) minmax(0, 2fr) minmax(0, 2fr) minmax(0, 1.4fr);
      align-items: center;
      gap: var(--space-1) var(--space-3);
      padding: var(--space-2) 0;
      border-top: 1px solid var(--color-border);
      font-size: 0.875rem;

      @media (max-width: 599.98px) {
        grid-template-columns: minmax(0, 1fr);
      }
    }

    .test-name {
      font-weight: var(--font-weight-medium);
    }

    .value {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: var(--space-2);
    }

    .value.abnormal .value-text {
      font-weight: var(--font-weight-bold);
    }

    .reference {
      color: var(--color-text-secondary);
    }

    .attachment {
      display: flex;
      justify-content: flex-end;
    }

    @media (max-width: 599.98px) {
      .attachment {
        justify-content: flex-start;
      }
    }

    .advice {
      font-size: 0.8125rem;
      color: var(--color-text-secondary);
    }
  `,
  template: `
    <app-portal-card-list
      title="portal.nav.labResults"
      emptyMessage="portal.labResults.empty"
      emptyIcon="biotech"
      [list]="list"
    >
      <ng-template #card let-order>
        <article class="portal-card lab-order" [class.tone-error]="order.has_abnormal" [class.tone-success]="!order.has_abnormal">
          <div class="card-head">
            <div>
              <p class="card-title validated">{{ order.validated_at | date: 'mediumDate' }}</p>
              <p class="card-line heading">{{ order.number }} — {{ order.doctor_display }}</p>
            </div>
            <button
              mat-icon-button
              type="button"
              class="pdf"
              [disabled]="list.busy.isBusy(order.id)"
              [appBusy]="list.busy.isBusy(order.id, 'pdf')"
              [matTooltip]="'common.actions.downloadPdf' | transloco"
              [attr.aria-label]="'common.actions.downloadPdf' | transloco"
              (click)="openPdf(order)"
            >
              <mat-icon>picture_as_pdf</mat-icon>
            </button>
          </div>
          <ul class="items">
            @for (item of order.items; track item.id) {
              <li class="item">
                <span class="test-name">{{ item.test_name }}</span>
                <span class="value" [class.abnormal]="abnormal(item)">
                  <span class="value-text">{{ value(item) }}</span>
                  @if (abnormal(item)) {
                    <app-abnormal-mark />
                  }
                </span>
                <span class="reference">{{ 'laboratory.reference' | transloco }} : {{ range(item) }}</span>
                <span class="attachment">
                  @if (item.result?.attachment_name) {
                    <button
                      mat-button
                      type="button"
                      class="document"
                      [disabled]="list.busy.isBusy(order.id)"
                      [appBusy]="list.busy.isBusy(order.id, attachmentAction(item))"
                      (click)="openAttachment(order, item)"
                    >
                      <mat-icon>attach_file</mat-icon>
                      {{ 'portal.labResults.document' | transloco }}
                    </button>
                  }
                </span>
              </li>
            }
          </ul>
          <p class="advice">{{ 'portal.labResults.advice' | transloco }}</p>
        </article>
      </ng-template>
    </app-portal-card-list>
  `,
})
export class PortalLabResults {
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly language = inject(LanguageService).current();

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });

  /** The server sends a patient his or her validated orders only. */
  readonly list = listPage<LabOrder>({ url: LAB_ORDERS_URL, page: this.page });
  readonly ordersResource = this.list.resource;

  protected readonly value = labValue;
  protected readonly abnormal = isAbnormalItem;

  protected range(item: LabOrderItem): string {
    return referenceRange(item.reference_min, item.reference_max, this.language);
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The order's card waits until the document is shown, so a second
   * press fetches no second copy.
   */
  protected openPdf(order: LabOrder): void {
    this.list.busy.run(order.id, 'pdf', () => openPdfStream(this.laboratoryService.downloadPdf(order.id)));
  }

  protected openAttachment(order: LabOrder, item: LabOrderItem): void {
    this.list.busy.run(order.id, attachmentAction(item), () => openPdfStream(this.laboratoryService.downloadAttachment(order.id, item.id)));
  }

  protected readonly attachmentAction = attachmentAction;
}

/** Each result's document shows its own opening under way. */
function attachmentAction(item: LabOrderItem): string {
  return `attachment-${item.id}`;
}
