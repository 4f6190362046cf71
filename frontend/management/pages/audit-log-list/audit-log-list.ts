import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { DateRangeFilter } from '../../../core/lists/date-range-filter';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import {
  AUDIT_ACTIONS,
  AUDIT_ACTION_LABELS,
  AUDIT_LOG_URL,
  AuditEntry,
  actionLabel,
  addressDay,
  modelLabel,
} from '../../data/audit';

/** Who did what to which record: read only, filtered from the address. */
@Component({
  selector: 'app-audit-log-list',
  imports: [DateRangeFilter, ListColumn, ListFrame, SelectFilter, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './audit-log-list.html',
  styleUrl: './audit-log-list.scss',
})
export class AuditLogList {
  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly action = input<string>();
  readonly search = input<string>();
  readonly dateFrom = input<string>();
  readonly dateTo = input<string>();

  /** The days of the address, checked, as the server's bounds of the entries' time. */
  readonly list = listPage<AuditEntry>({
    url: AUDIT_LOG_URL,
    page: this.page,
    text: this.search,
    filters: () => ({
      action: this.action(),
      search: this.search(),
      created_at__gte: addressDay(this.dateFrom()),
      created_at__lte: addressDay(this.dateTo()),
    }),
  });
  readonly auditResource = this.list.resource;

  protected readonly actionFilter: SelectFilterSettings = {
    name: 'action',
    label: 'auditLog.action',
    allLabel: 'common.allFeminine',
    values: AUDIT_ACTIONS,
    labels: AUDIT_ACTION_LABELS,
  };
  protected readonly actionLabel = actionLabel;
  protected readonly modelOf = (entry: AuditEntry) => modelLabel(entry.model_name);

  protected readonly cardFor = (entry: AuditEntry): RecordCardData => ({
    title: `${actionLabel(entry.action)} — ${modelLabel(entry.model_name)}`,
    subtitle: entry.user_display,
    icon: 'history',
    fields: [
      { label: translate('common.columns.date'), value: entry.created_at, date: 'short' },
      { label: translate('auditLog.objectId'), value: String(entry.object_id ?? '') },
    ],
  });

  protected readonly frame: ListFrameSettings<AuditEntry> = {
    title: 'auditLog.title',
    search: { placeholder: 'auditLog.searchPlaceholder' },
    emptyIcon: 'history',
    emptyMessage: 'auditLog.empty',
    cardFor: this.cardFor,
  };
}
