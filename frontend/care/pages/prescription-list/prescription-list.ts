import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';

import { openPdfStream } from '../../../core/documents/document-delivery';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { AuthService } from '../../../core/session/auth.service';
import { ClinicalList, ClinicalListSettings } from '../../components/clinical-list/clinical-list';
import { PrescriptionForm } from '../../components/prescription-form/prescription-form';
import { ownDoctorId } from '../../../records/clinical';
import { PRESCRIPTION_STATUSES, PRESCRIPTION_STATUS_LABELS, Prescription, canDownloadPdfInList } from '../../../records/prescription';
import { PRESCRIPTIONS_URL, PrescriptionService } from '../../../records/prescription.service';

/** The prescriptions the user may see, newest first, their PDFs and the dialog that writes them. */
@Component({
  selector: 'app-prescription-list',
  imports: [ClinicalList],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../../../core/lists/list-page.scss',
  template: `<app-clinical-list [list]="list" [settings]="clinical" />`,
})
export class PrescriptionList {
  private readonly auth = inject(AuthService);
  private readonly prescriptionService = inject(PrescriptionService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly status = input<string>();

  readonly list = listPage<Prescription>({
    url: PRESCRIPTIONS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ search: this.search(), status: this.status() }),
  });
  readonly prescriptionsResource = this.list.resource;

  readonly canManage = computed(() => this.auth.hasRole('doctor', 'clinic_admin'));
  private readonly ownDoctorId = ownDoctorId(this.auth.user());

  protected readonly clinical: ClinicalListSettings<Prescription> = {
    title: 'prescriptions.title',
    newLabel: 'prescriptions.new',
    emptyMessage: 'prescriptions.empty',
    icon: 'description',
    emptyIcon: 'medication',
    canCreate: this.canManage,
    create: () => this.openForm(),
    statuses: PRESCRIPTION_STATUSES,
    statusLabels: PRESCRIPTION_STATUS_LABELS as Readonly<Record<string, string>>,
    dateOf: (prescription) => prescription.created_at,
    rowActions: [
      {
        name: 'open',
        icon: (prescription) => (prescription.status === 'draft' ? 'edit' : 'visibility'),
        label: 'common.actions.open',
        run: (prescription) => this.openForm(prescription),
        shows: () => this.canManage(),
      },
      {
        name: 'pdf',
        icon: 'picture_as_pdf',
        label: 'common.actions.downloadPdf',
        run: (prescription) => this.openPdf(prescription),
        shows: (prescription) => this.canDownloadPdf(prescription),
        busy: 'pdf',
      },
    ],
  };

  protected canDownloadPdf(row: Prescription): boolean {
    return canDownloadPdfInList(this.auth.roles(), this.ownDoctorId, row);
  }

  protected openForm(prescription?: Prescription): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog(PrescriptionForm, { data: prescription ? { id: prescription.id } : null, width: '820px', maxWidth: '95vw' });
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The row waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected openPdf(prescription: Prescription): void {
    this.list.busy.run(prescription.id, 'pdf', () => openPdfStream(this.prescriptionService.downloadPdf(prescription.id)));
  }
}
