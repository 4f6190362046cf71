import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { RowAction } from '../../../core/lists/row-action';
import { AuthService } from '../../../core/session/auth.service';
import { ClinicalList } from '../../components/clinical-list/clinical-list';
import { ConsultationForm } from '../../components/consultation-form/consultation-form';
import { CONSULTATION_STATUSES, CONSULTATION_STATUS_LABELS, Consultation } from '../../../records/consultation';
import { CONSULTATIONS_URL } from '../../../records/consultation.service';

/** The consultations the user may see, newest first, and the dialog that writes them. */
@Component({
  selector: 'app-consultation-list',
  imports: [ClinicalList, RowAction, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../../../core/lists/list-page.scss',
  template: `
    <app-clinical-list
      title="consultations.title"
      newLabel="consultations.new"
      emptyMessage="consultations.empty"
      icon="medical_information"
      emptyIcon="medical_information"
      [canCreate]="canManage()"
      [list]="list"
      [status]="status()"
      [statuses]="statuses"
      [statusLabels]="statusLabels"
      [dateOf]="dateOf"
      (create)="openForm()"
    >
      <ng-template let-consultation>
        @if (canManage()) {
          <div class="row-actions">
            <app-row-action
              name="open"
              [icon]="consultation.status === 'validated' ? 'visibility' : 'edit'"
              [label]="'common.actions.open' | transloco"
              (run)="openForm(consultation)"
            />
          </div>
        }
      </ng-template>
    </app-clinical-list>
  `,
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

  protected readonly statuses = CONSULTATION_STATUSES;
  protected readonly statusLabels = CONSULTATION_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly dateOf = (consultation: Consultation) => consultation.date;

  protected openForm(consultation?: Consultation): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog(ConsultationForm, { data: consultation ? { id: consultation.id } : null, width: '820px', maxWidth: '95vw' });
  }
}
