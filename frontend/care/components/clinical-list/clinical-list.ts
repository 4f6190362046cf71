import { ChangeDetectionStrategy, Component, TemplateRef, contentChild, input, output } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { statusTone } from '../../../core/labels/status-tone';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListRowContext } from '../../../core/lists/list-frame';
import { ListPageState } from '../../../core/lists/list-page-state';
import { SelectFilter } from '../../../core/lists/select-filter';

/** What a consultation or prescription row shows. */
export interface ClinicalRow {
  id: number;
  patient_display: string;
  doctor_display: string;
  status: string;
}

/**
 * The consultation and prescription lists on the list frame: title and "new"
 * button, search and status filters, then the date, patient, doctor and
 * status of each row. The page keeps the request, the rules and the
 * dialogs, and gives each row's actions as the content's template:
 * `<ng-template let-row>…</ng-template>`.
 */
@Component({
  selector: 'app-clinical-list',
  imports: [ListAction, ListColumn, ListFrame, SelectFilter, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './clinical-list.html',
  styleUrl: './clinical-list.scss',
})
export class ClinicalList<T extends ClinicalRow> {
  /** Dictionary keys of the title, the "new" button and the empty list. */
  readonly title = input.required<string>();
  readonly newLabel = input.required<string>();
  readonly emptyMessage = input.required<string>();
  /** The icon of the cards and of the empty list. */
  readonly icon = input.required<string>();
  readonly emptyIcon = input.required<string>();
  readonly canCreate = input(false);

  readonly list = input.required<ListPageState<T>>();
  readonly status = input<string>();
  readonly statuses = input.required<readonly string[]>();
  readonly statusLabels = input.required<Readonly<Record<string, string>>>();
  /** The moment the date column shows. */
  readonly dateOf = input.required<(row: T) => string>();

  readonly create = output<void>();

  protected readonly rowActions = contentChild.required(TemplateRef<ListRowContext<T>>);

  protected readonly cardFor = (row: T): RecordCardData => ({
    title: row.patient_display,
    subtitle: row.doctor_display,
    icon: this.icon(),
    status: { label: this.statusLabels()[row.status] ?? '', tone: statusTone(row.status) },
    fields: [{ label: translate('common.columns.date'), value: this.dateOf()(row), date: 'short' }],
  });
}
