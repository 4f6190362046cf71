import { DatePipe, NgTemplateOutlet } from '@angular/common';
import { ComponentType } from '@angular/cdk/portal';
import { ChangeDetectionStrategy, Component, TemplateRef, computed, contentChild, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { ApiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { ListNavigation } from '../../../core/lists/list-navigation';
import { PagedList } from '../../../core/lists/paged-list';

/** What a consultation or prescription row shows. */
export interface ClinicalRow {
  id: number;
  patient_display: string;
  doctor_display: string;
  status: string;
}

/**
 * Opens a clinical dialog (820 px) on a row, or empty for a new record, and
 * reloads the list when it closes with true: something was saved.
 */
export function openClinicalForm(dialog: MatDialog, form: ComponentType<unknown>, row: { id: number } | undefined, list: { reload(): void }): void {
  dialog
    .open<unknown, { id: number } | null, boolean>(form, { data: row ? { id: row.id } : null, width: '820px', maxWidth: '95vw' })
    .afterClosed()
    .subscribe((changed) => {
      if (changed === true) {
        list.reload();
      }
    });
}

/**
 * The consultation and prescription lists: title and "new" button, search
 * and status filters, then the table (cards on a handset) of date, patient,
 * doctor and status, and the paginator. The page keeps the request, the
 * rules and the dialogs, and gives each row's actions as the content's
 * template: `<ng-template let-row>…</ng-template>`.
 */
@Component({
  selector: 'app-clinical-list',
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
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './clinical-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './clinical-list.scss'],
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

  readonly resource = input.required<ApiResource<PagedList<T>>>();
  readonly list = input.required<ListNavigation>();
  readonly page = input.required<number>();
  readonly status = input<string>();
  readonly statuses = input.required<readonly string[]>();
  readonly statusLabels = input.required<Readonly<Record<string, string>>>();
  /** The moment the date column shows. */
  readonly dateOf = input.required<(row: T) => string>();

  readonly create = output<void>();

  protected readonly rowActions = contentChild.required(TemplateRef<{ $implicit: T }>);
  protected readonly rows = computed(() => this.resource().value().results);
  protected readonly totalCount = computed(() => this.resource().value().count);
  protected readonly isHandset = isHandset();
  protected readonly displayedColumns = ['date', 'patient', 'doctor', 'status', 'actions'];

  protected cardFor(row: T): RecordCardData {
    return {
      title: row.patient_display,
      subtitle: row.doctor_display,
      icon: this.icon(),
      status: { label: this.statusLabels()[row.status] ?? '', tone: statusTone(row.status) },
      fields: [{ label: translate('common.columns.date'), value: this.dateOf()(row), date: 'short' }],
    };
  }
}
