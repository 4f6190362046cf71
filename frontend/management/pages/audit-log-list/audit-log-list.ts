import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { parseIsoDate } from '../../../core/dates/iso-date';
import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import {
  AUDIT_ACTIONS,
  AUDIT_ACTION_LABELS,
  AUDIT_LOG_URL,
  AuditEntry,
  actionLabel,
  addressDay,
  auditParams,
  modelLabel,
} from '../../data/audit';

/** Who did what to which record: read only, filtered from the address. */
@Component({
  selector: 'app-audit-log-list',
  imports: [
    DatePipe,
    ListEmptyState,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatTableModule,
    RecordCard,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './audit-log-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './audit-log-list.scss'],
})
export class AuditLogList {
  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly action = input<string>();
  readonly search = input<string>();
  readonly dateFrom = input<string>();
  readonly dateTo = input<string>();

  readonly list = listNavigation(this.search);
  readonly auditResource = apiResource(
    () => ({
      url: AUDIT_LOG_URL,
      params: auditParams(this.page(), {
        action: this.action(),
        search: this.search(),
        dateFrom: this.dateFrom(),
        dateTo: this.dateTo(),
      }),
    }),
    { defaultValue: emptyPage<AuditEntry>() },
  );
  protected readonly rows = computed(() => this.auditResource.value().results);
  protected readonly totalCount = computed(() => this.auditResource.value().count);
  protected readonly isHandset = isHandset();

  /** The date fields show the days the list is filtered by. */
  protected readonly fromDate = computed(() => this.dayValue(this.dateFrom()));
  protected readonly toDate = computed(() => this.dayValue(this.dateTo()));

  protected readonly actions = AUDIT_ACTIONS;
  protected readonly actionLabels = AUDIT_ACTION_LABELS;
  protected readonly actionLabel = actionLabel;
  protected readonly modelLabel = modelLabel;
  protected readonly displayedColumns = ['date', 'user', 'action', 'model', 'object'];

  private dayValue(text: string | undefined): Date | null {
    const day = addressDay(text);
    return day ? parseIsoDate(day) : null;
  }

  protected cardFor(entry: AuditEntry, when: string | null): RecordCardData {
    return {
      title: `${actionLabel(entry.action)} — ${modelLabel(entry.model_name)}`,
      subtitle: entry.user_display,
      icon: 'history',
      fields: [
        { label: translate('common.columns.date'), value: when },
        { label: translate('auditLog.objectId'), value: String(entry.object_id ?? '') },
      ],
    };
  }
}
