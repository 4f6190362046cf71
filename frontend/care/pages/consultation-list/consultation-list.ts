import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';

import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { AuthService } from '../../../core/session/auth.service';
import { ClinicalList, ClinicalListSettings } from '../../components/clinical-list/clinical-list';
import { ConsultationForm } from '../../components/consultation-form/consultation-form';
import { CONSULTATION_STATUSES, CONSULTATION_STATUS_LABELS, Consultation } from '../../../records/consultation';
import { CONSULTATIONS_URL } from '../../../records/consultation.service';

/** The consultations the user may see, newest first, and the dialog that writes them. */
@Component({
  selector: 'app-consultation-list',
  imports: [ClinicalList],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../../../core/lists/list-page.scss',
  template: `<app-clinical-list [list]="list" [settings]="clinical" />`,
})
export class ConsultationList {
  private readonly auth = inject(AuthService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly status = input<string>();

  readonly list = listPage<Consultation>({
    url: CONSULTATIONS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ search: this.search(), status: this.status() }),
  });
  readonly consultationsResource = this.list.resource;

  readonly canManage = computed(() => this.auth.hasRole('doctor', 'clinic_admin'));

  protected readonly clinical: ClinicalListSettings<Consultation> = {
    title: 'consultations.title',
    newLabel: 'consultations.new',
    emptyMessage: 'consultations.empty',
    icon: 'medical_information',
    emptyIcon: 'medical_information',
    canCreate: this.canManage,
    create: () => this.openForm(),
    statuses: CONSULTATION_STATUSES,
    statusLabels: CONSULTATION_STATUS_LABELS as Readonly<Record<string, string>>,
    dateOf: (consultation) => consultation.date,
    rowActions: [
      {
        name: 'open',
        icon: (consultation) => (consultation.status === 'validated' ? 'visibility' : 'edit'),
        label: 'common.actions.open',
        run: (consultation) => this.openForm(consultation),
        shows: () => this.canManage(),
      },
    ],
  };

  protected openForm(consultation?: Consultation): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog(ConsultationForm, { data: consultation ? { id: consultation.id } : null, width: '820px', maxWidth: '95vw' });
  }
}
