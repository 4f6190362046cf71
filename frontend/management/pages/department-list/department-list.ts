import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatPaginatorModule, PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listParams } from '../../../core/lists/list-navigation';
import { PAGE_SIZE, emptyPage } from '../../../core/lists/paged-list';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { DepartmentForm, DepartmentFormData } from '../../components/department-form/department-form';
import {
  DEPARTMENTS_URL,
  DEPARTMENT_STATUSES,
  DEPARTMENT_STATUS_LABELS,
  DEPARTMENT_TABLE_TONES,
  DEPARTMENT_TYPE_LABELS,
  Department,
  DepartmentStatus,
  departmentActions,
} from '../../../records/department';
import { DepartmentService } from '../../data/department.service';

/** The clinic's departments and their life cycle; filter and page live in the page, not the address. */
@Component({
  selector: 'app-department-list',
  imports: [
    BusyButton,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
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
  templateUrl: './department-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './department-list.scss'],
})
export class DepartmentList {
  private readonly dialog = inject(MatDialog);
  private readonly departmentService = inject(DepartmentService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly status = signal<DepartmentStatus | ''>('');
  protected readonly page = signal(1);
  readonly departmentsResource = apiResource(
    () => ({ url: DEPARTMENTS_URL, params: listParams(this.page(), { status: this.status() }) }),
    { defaultValue: emptyPage<Department>() },
  );
  protected readonly rows = computed(() => this.departmentsResource.value().results);
  protected readonly totalCount = computed(() => this.departmentsResource.value().count);
  protected readonly isHandset = isHandset();

  /** The row whose status action is under way, and the last action's failure. */
  protected readonly busy = new BusyActions();
  protected readonly actionError = signal<string | null>(null);

  protected readonly pageSize = PAGE_SIZE;
  protected readonly statuses = DEPARTMENT_STATUSES;
  protected readonly statusLabels = DEPARTMENT_STATUS_LABELS;
  protected readonly typeLabels = DEPARTMENT_TYPE_LABELS;
  protected readonly tableTones = DEPARTMENT_TABLE_TONES;
  protected readonly actionsFor = departmentActions;
  protected readonly displayedColumns = ['name', 'code', 'type', 'status', 'actions'];

  protected onStatusChange(status: DepartmentStatus | ''): void {
    this.status.set(status);
    this.page.set(1);
  }

  protected onPageChange(event: Pick<PageEvent, 'pageIndex'>): void {
    this.page.set(event.pageIndex + 1);
  }

  protected statusLabel(status: string): string {
    return (DEPARTMENT_STATUS_LABELS as Record<string, string>)[status] ?? '';
  }

  protected typeLabel(type: string): string {
    return (DEPARTMENT_TYPE_LABELS as Record<string, string>)[type] ?? '';
  }

  protected cardFor(department: Department): RecordCardData {
    return {
      title: department.name,
      subtitle: department.code,
      icon: 'apartment',
      status: { label: this.statusLabel(department.status), tone: statusTone(department.status) },
      muted: department.status === 'archived',
      fields: [{ label: translate('departments.type'), value: this.typeLabel(department.department_type) }],
    };
  }

  protected openForm(department?: Department): void {
    if (department && !departmentActions(department.status).canEdit) {
      return;
    }
    this.dialog
      .open<DepartmentForm, DepartmentFormData, boolean>(DepartmentForm, {
        data: department ? { id: String(department.id) } : null,
        width: '640px',
        maxWidth: '95vw',
        autoFocus: department ? undefined : 'first-tabbable',
      })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.departmentsResource.reload();
        }
      });
  }

  protected toggleActive(department: Department): void {
    const toggle = departmentActions(department.status).toggle;
    if (toggle !== null) {
      this.run(department, toggle, 'departments.statusError', null);
    }
  }

  protected toggleArchived(department: Department): void {
    const archiving = departmentActions(department.status).archiving;
    this.run(
      department,
      archiving,
      'departments.updateError',
      archiving === 'archive' ? 'departments.archived' : 'departments.restored',
    );
  }

  /** One status request for the row; its failure stays above the list until the next action. */
  private run(department: Department, action: Parameters<DepartmentService['changeStatus']>[1], errorKey: string, noticeKey: string | null): void {
    const send = () => {
      this.actionError.set(null);
      return this.departmentService.changeStatus(department.id, action);
    };
    this.busy.run(department.id, action, send, {
      next: () => {
        if (noticeKey) {
          this.successNotifier.show(translate(noticeKey));
        }
        this.departmentsResource.reload();
      },
      error: (failure: unknown) => this.actionError.set(toApiError(failure, translate(errorKey)).message),
    });
  }
}
