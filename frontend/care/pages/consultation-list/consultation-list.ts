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
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { ConsultationForm, ConsultationFormData } from '../../components/consultation-form/consultation-form';
import { CONSULTATION_STATUSES, CONSULTATION_STATUS_LABELS, Consultation } from '../../data/consultation';
import { CONSULTATIONS_URL } from '../../data/consultation.service';

/** The consultations the user may see, newest first, and the dialog that writes them. */
@Component({
  selector: 'app-consultation-list',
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
  templateUrl: './consultation-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', '../clinical-list.scss'],
})
export class ConsultationList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly search = input<string>();
  readonly status = input<string>();

  readonly list = listNavigation(this.search);
  readonly consultationsResource = apiResource(
    () => ({ url: CONSULTATIONS_URL, params: listParams(this.page(), { search: this.search(), status: this.status() }) }),
    { defaultValue: emptyPage<Consultation>() },
  );
  protected readonly rows = computed(() => this.consultationsResource.value().results);
  protected readonly totalCount = computed(() => this.consultationsResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canManage = computed(() => this.auth.hasRole('doctor', 'clinic_admin'));

  protected readonly displayedColumns = ['date', 'patient', 'doctor', 'status', 'actions'];
  protected readonly statuses = CONSULTATION_STATUSES;
  protected readonly statusLabels = CONSULTATION_STATUS_LABELS as Readonly<Record<string, string>>;

  protected cardFor(consultation: Consultation): RecordCardData {
    return {
      title: consultation.patient_display,
      subtitle: consultation.doctor_display,
      icon: 'medical_information',
      status: { label: this.statusLabels[consultation.status] ?? '', tone: statusTone(consultation.status) },
      fields: [{ label: translate('common.columns.date'), value: consultation.date, date: 'short' }],
    };
  }

  protected openForm(consultation?: Consultation): void {
    if (!this.canManage()) {
      return;
    }
    this.dialog
      .open<ConsultationForm, ConsultationFormData, boolean>(ConsultationForm, {
        data: consultation ? { id: consultation.id } : null,
        width: '820px',
        maxWidth: '95vw',
      })
      .afterClosed()
      .subscribe((changed) => {
        if (changed === true) {
          this.consultationsResource.reload();
        }
      });
  }
}
