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

import { openPdfStream } from '../../../core/documents/document-delivery';
import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { ownDoctorId } from '../../data/clinical';
import { PrescriptionForm, PrescriptionFormData } from '../../components/prescription-form/prescription-form';
import { PRESCRIPTION_STATUSES, PRESCRIPTION_STATUS_LABELS, Prescription, canDownloadPdfInList } from '../../data/prescription';
import { PRESCRIPTIONS_URL, PrescriptionService } from '../../data/prescription.service';

/** The prescriptions the user may see, newest first, their PDFs and the dialog that writes them. */
@Component({
  selector: 'app-prescription-list',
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
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './prescription-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', '../clinical-list.scss'],
})
export class PrescriptionList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly prescriptionService = inject(PrescriptionService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly status = input<string>();

  readonly list = listNavigation(this.search);
  readonly prescriptionsResource = apiResource(
    () => ({ url: PRESCRIPTIONS_URL, params: listParams(this.page(), { search: this.search(), status: this.status() }) }),
    { defaultValue: emptyPage<Prescription>() },
  );
  protected readonly rows = computed(() => this.prescriptionsResource.value().results);
  protected readonly totalCount = computed(() => this.prescriptionsResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canManage = computed(() => this.auth.hasRole('doctor', 'clinic_admin'));

  protected readonly displayedColumns = ['date', 'patient', 'doctor', 'status', 'actions'];
  protected readonly statuses = PRESCRIPTION_STATUSES;
  protected readonly statusLabels = PRESCRIPTION_STATUS_LABELS as Readonly<Record<string, string>>;

  private readonly ownDoctorId = ownDoctorId(this.auth.user());

  protected canDownloadPdf(row: Prescription): boolean {
    return canDownloadPdfInList(this.auth.roles(), this.ownDoctorId, row);
  }

  protected cardFor(prescription: Prescription): RecordCardData {
    return {
      title: prescription.patient_display,
      subtitle: prescription.doctor_display,
      icon: 'description',
      status: { label: this.statusLabels[prescription.status] ?? '', tone: statusTone(prescription.status) },
      fields: [{ label: translate('common.columns.date'), value: prescription.created_at, date: 'short' }],
    };
  }

  protected openForm(prescription?: Prescription): void {
    if (!this.canManage()) {
      return;
    }
    this.dialog
      .open<PrescriptionForm, PrescriptionFormData, boolean>(PrescriptionForm, {
        data: prescription ? { id: prescription.id } : null,
        width: '820px',
        maxWidth: '95vw',
      })
      .afterClosed()
      .subscribe((changed) => {
        if (changed === true) {
          this.prescriptionsResource.reload();
        }
      });
  }

  /** Straight from the click: in a browser the tab must open before the request goes out. */
  protected openPdf(prescription: Prescription): void {
    void openPdfStream(this.prescriptionService.downloadPdf(prescription.id));
  }
}
