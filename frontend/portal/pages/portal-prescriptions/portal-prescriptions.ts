import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { PRESCRIPTION_STATUS_LABELS, Prescription } from '../../../records/prescription';
import { PRESCRIPTIONS_URL, PrescriptionService } from '../../../records/prescription.service';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { BusyButton } from '../../../core/lists/busy-actions';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { PortalCardList } from '../../components/portal-card-list/portal-card-list';
import { prescriptionHasPdf } from '../../data/portal-records';

/** The patient's prescriptions, newest first, with the PDF of each validated one. */
@Component({
  selector: 'app-portal-prescriptions',
  imports: [BusyButton, DatePipe, MatButtonModule, MatIconModule, MatTooltipModule, PortalCardList, StatusChip, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../components/portal-card.scss'],
  template: `
    <app-portal-card-list
      title="portal.nav.prescriptions"
      emptyMessage="portal.prescriptions.empty"
      emptyIcon="medication"
      [list]="list"
    >
      <ng-template #card let-prescription>
        <article class="portal-card prescription" [class]="'tone-' + tone(prescription.status)">
          <div class="card-head">
            <span class="card-title date">{{ prescription.created_at | date: 'mediumDate' }}</span>
            <app-status-chip [status]="prescription.status" [label]="statusLabels[prescription.status]" />
          </div>
          <p class="card-line doctor">{{ prescription.doctor_display }}</p>
          <div class="card-foot">
            <span class="card-line count">{{ 'portal.prescriptions.itemsCount' | transloco: { count: prescription.items?.length ?? 0 } }}</span>
            @if (hasPdf(prescription)) {
              <button
                mat-icon-button
                type="button"
                class="pdf"
                [disabled]="list.busy.isBusy(prescription.id)"
                [appBusy]="list.busy.isBusy(prescription.id, 'pdf')"
                [matTooltip]="'common.actions.downloadPdf' | transloco"
                [attr.aria-label]="'common.actions.downloadPdf' | transloco"
                (click)="openPdf(prescription)"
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
export class PortalPrescriptions {
  private readonly prescriptionService = inject(PrescriptionService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });

  readonly list = listPage<Prescription>({ url: PRESCRIPTIONS_URL, page: this.page });
  readonly prescriptionsResource = this.list.resource;

  protected readonly statusLabels = PRESCRIPTION_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly hasPdf = prescriptionHasPdf;

  protected tone(status: string): string {
    return statusTone(status);
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The card waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected openPdf(prescription: Prescription): void {
    this.list.busy.run(prescription.id, 'pdf', () => openPdfStream(this.prescriptionService.downloadPdf(prescription.id)));
  }
}
