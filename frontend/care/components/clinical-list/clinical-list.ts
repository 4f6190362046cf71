import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { statusTone } from '../../../core/labels/status-tone';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { ListPageState } from '../../../core/lists/list-page-state';
import { RowActionEntry } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';

/** What a consultation or prescription row shows. */
export interface ClinicalRow {
  id: number;
  patient_display: string;
  doctor_display: string;
  status: string;
}

/** What the consultation or prescription page tells its list, as one object of the page's. */
export interface ClinicalListSettings<T> {
  /** Dictionary keys of the title, the "new" button and the empty list. */
  readonly title: string;
  readonly newLabel: string;
  readonly emptyMessage: string;
  /** The icon of the cards and of the empty list. */
  readonly icon: string;
  readonly emptyIcon: string;
  readonly canCreate: () => boolean;
  readonly create: () => void;
  readonly statuses: readonly string[];
  readonly statusLabels: Readonly<Record<string, string>>;
  /** The moment the date column shows. */
  readonly dateOf: (row: T) => string;
  readonly rowActions: readonly RowActionEntry<T>[];
}

/**
 * The consultation and prescription lists on the list frame: title and "new"
 * button, search and status filters, then the date, patient, doctor and
 * status of each row. The page keeps the request, the rules, the dialogs and
 * the row actions: `<app-clinical-list [list]="list" [settings]="clinical" />`.
 */
@Component({
  selector: 'app-clinical-list',
  imports: [ListAction, ListColumn, ListFrame, SelectFilter, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './clinical-list.html',
  styleUrl: './clinical-list.scss',
})
export class ClinicalList<T extends ClinicalRow> {
  readonly list = input.required<ListPageState<T>>();
  readonly settings = input.required<ClinicalListSettings<T>>();

  protected readonly frame = computed(
    (): ListFrameSettings<T> => ({
      title: this.settings().title,
      search: { placeholder: 'common.patientFilterPlaceholder' },
      emptyIcon: this.settings().emptyIcon,
      emptyMessage: this.settings().emptyMessage,
      cardFor: this.cardFor,
      rowActions: this.settings().rowActions,
    }),
  );
  protected readonly statusFilter = computed(
    (): SelectFilterSettings => ({ values: this.settings().statuses, labels: this.settings().statusLabels, label: 'common.status', minWidth: 200 }),
  );

  protected readonly cardFor = (row: T): RecordCardData => ({
    title: row.patient_display,
    subtitle: row.doctor_display,
    icon: this.settings().icon,
    status: { label: this.settings().statusLabels[row.status] ?? '', tone: statusTone(row.status) },
    fields: [{ label: translate('common.columns.date'), value: this.settings().dateOf(row), date: 'short' }],
  });
}
