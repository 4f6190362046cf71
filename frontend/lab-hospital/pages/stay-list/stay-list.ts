import { ChangeDetectionStrategy, Component, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { Router, RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { Tone, statusTone } from '../../../core/labels/status-tone';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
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
  imports: [ListColumn, ListFrame, MatButtonModule, MatIconModule, RouterLink, SelectFilter, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './stay-list.html',
  styleUrl: './stay-list.scss',
})
export class StayList {
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly status = input<string>();
  readonly search = input<string>();

  readonly list = listPage<Admission>({
    url: ADMISSIONS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ status: this.status(), search: this.search() }),
  });
  readonly staysResource = this.list.resource;

  protected readonly statusFilter: SelectFilterSettings = { values: ADMISSION_STATUSES, labels: ADMISSION_STATUS_LABELS, minWidth: 200 };
  protected readonly statusLabels = ADMISSION_STATUS_LABELS;
  protected readonly statusTones = ADMISSION_STATUS_TONES;
  protected readonly location = stayListLocation;
  protected readonly rowClass = () => 'stay-row';

  open(stay: Admission): void {
    void this.router.navigate(['/hospitalization/stays', stay.id]);
  }

  statusLabel(stay: Admission): string {
    return (ADMISSION_STATUS_LABELS as Partial<Record<string, string>>)[stay.status] ?? '';
  }

  statusTone(stay: Admission): Tone {
    return statusTone(stay.status, ADMISSION_STATUS_TONES);
  }

  readonly cardFor = (stay: Admission): RecordCardData => ({
    title: stay.patient_display,
    subtitle: stay.number,
    icon: 'bed',
    status: { label: this.statusLabel(stay), tone: this.statusTone(stay) },
    fields: [
      { label: translate('hospitalization.location'), value: stayListLocation(stay) },
      { label: translate('hospitalization.admittedAt'), value: stay.admitted_at, date: 'short' },
      ...(stay.discharged_at ? [{ label: translate('hospitalization.dischargedAt'), value: stay.discharged_at, date: 'short' }] : []),
    ],
  });

  protected readonly frame: ListFrameSettings<Admission> = {
    title: 'hospitalization.stays',
    search: { placeholder: 'hospitalization.staySearch' },
    emptyIcon: 'bed',
    emptyMessage: 'hospitalization.staysEmpty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    open: (stay) => this.open(stay),
  };
}
