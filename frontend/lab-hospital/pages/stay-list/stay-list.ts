import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { Router, RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { StatusChip } from '../../../core/labels/status-chip';
import { Tone, statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import {
  ADMISSION_STATUSES,
  ADMISSION_STATUS_LABELS,
  ADMISSION_STATUS_TONES,
  Admission,
  stayListLocation,
} from '../../data/hospitalization';
import { ADMISSIONS_URL } from '../../data/hospitalization.service';

/** Hospital stays, searched and filtered by status; each opens its own page. */
@Component({
  selector: 'app-stay-list',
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
    RecordCard,
    RouterLink,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './stay-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './stay-list.scss'],
})
export class StayList {
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly status = input<string>();
  readonly search = input<string>();

  readonly list = listNavigation(this.search);
  readonly staysResource = apiResource(
    () => ({ url: ADMISSIONS_URL, params: listParams(this.page(), { status: this.status(), search: this.search() }) }),
    { defaultValue: emptyPage<Admission>() },
  );
  readonly stays = computed(() => this.staysResource.value().results);
  readonly totalCount = computed(() => this.staysResource.value().count);
  protected readonly isHandset = isHandset();

  protected readonly pageSize = 20;
  protected readonly statuses = ADMISSION_STATUSES;
  protected readonly statusLabels = ADMISSION_STATUS_LABELS;
  protected readonly statusTones = ADMISSION_STATUS_TONES;
  protected readonly displayedColumns = ['number', 'patient', 'location', 'status', 'admitted_at', 'discharged_at'];
  protected readonly location = stayListLocation;

  open(stay: Admission): void {
    void this.router.navigate(['/hospitalization/stays', stay.id]);
  }

  statusLabel(stay: Admission): string {
    return (ADMISSION_STATUS_LABELS as Partial<Record<string, string>>)[stay.status] ?? '';
  }

  statusTone(stay: Admission): Tone {
    return statusTone(stay.status, ADMISSION_STATUS_TONES);
  }

  cardFor(stay: Admission): RecordCardData {
    return {
      title: stay.patient_display,
      subtitle: stay.number,
      icon: 'bed',
      status: { label: this.statusLabel(stay), tone: this.statusTone(stay) },
      fields: [
        { label: translate('hospitalization.location'), value: stayListLocation(stay) },
        { label: translate('hospitalization.admittedAt'), value: stay.admitted_at, date: 'short' },
        ...(stay.discharged_at ? [{ label: translate('hospitalization.dischargedAt'), value: stay.discharged_at, date: 'short' }] : []),
      ],
    };
  }
}
