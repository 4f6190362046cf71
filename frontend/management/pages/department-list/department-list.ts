import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { statusTone } from '../../../core/labels/status-tone';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { localListPage } from '../../../core/lists/list-page-state';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { DepartmentForm, DepartmentFormData } from '../../components/department-form/department-form';
import {
  DEPARTMENTS_URL,
  DEPARTMENT_STATUSES,
  DEPARTMENT_STATUS_LABELS,
  DEPARTMENT_TABLE_TONES,
  DEPARTMENT_TYPE_LABELS,
  Department,
  departmentActions,
} from '../../../records/department';
import { DepartmentService } from '../../data/department.service';

/** The clinic's departments and their life cycle; filter and page live in the page, not the address. */
@Component({
  selector: 'app-department-list',
  imports: [
    ListAction,
    ListColumn,
    ListFrame,
    SelectFilter,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './department-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './department-list.scss'],
})
export class DepartmentList {
  private readonly departmentService = inject(DepartmentService);
  private readonly successNotifier = inject(SuccessNotifier);

  readonly list = localListPage<Department>({ url: DEPARTMENTS_URL, filters: { status: '' } });
  readonly departmentsResource = this.list.resource;

  /** The last status action's failure. */
  protected readonly actionError = signal<string | null>(null);

  protected readonly statusLabels = DEPARTMENT_STATUS_LABELS;
  protected readonly tableTones = DEPARTMENT_TABLE_TONES;

  protected statusLabel(status: string): string {
    return (DEPARTMENT_STATUS_LABELS as Record<string, string>)[status] ?? '';
  }

  protected typeLabel(type: string): string {
    return (DEPARTMENT_TYPE_LABELS as Record<string, string>)[type] ?? '';
  }

  protected readonly cardFor = (department: Department): RecordCardData => ({
    title: department.name,
    subtitle: department.code,
    icon: 'apartment',
    status: { label: this.statusLabel(department.status), tone: statusTone(department.status) },
    muted: department.status === 'archived',
    fields: [{ label: translate('departments.type'), value: this.typeLabel(department.department_type) }],
  });

  protected readonly statusFilter: SelectFilterSettings = { values: DEPARTMENT_STATUSES, labels: DEPARTMENT_STATUS_LABELS, label: 'common.status' };

  protected readonly frame: ListFrameSettings<Department> = {
    title: 'departments.title',
    emptyIcon: 'apartment',
    emptyMessage: 'departments.empty',
    cardFor: this.cardFor,
    rowActions: [
      {
        name: 'edit',
        icon: 'edit',
        label: 'common.actions.edit',
        run: (department) => this.openForm(department),
        disabled: (department) => !departmentActions(department.status).canEdit,
      },
      {
        name: 'activate',
        icon: 'toggle_on',
        label: 'common.actions.activate',
        run: (department) => this.toggleActive(department),
        shows: (department) => departmentActions(department.status).toggle === 'activate',
        busy: 'activate',
      },
      {
        name: 'deactivate',
        icon: 'toggle_off',
        label: 'common.actions.deactivate',
        run: (department) => this.toggleActive(department),
        shows: (department) => departmentActions(department.status).toggle === 'deactivate',
        busy: 'deactivate',
      },
      {
        archived: (department) => departmentActions(department.status).archiving === 'restore',
        run: (department) => this.toggleArchived(department),
        busy: (department) => departmentActions(department.status).archiving,
      },
    ],
  };

  protected openForm(department?: Department): void {
    if (department && !departmentActions(department.status).canEdit) {
      return;
    }
    this.list.openDialog<DepartmentFormData, boolean>(DepartmentForm, {
      data: department ? { id: String(department.id) } : null,
      width: '640px',
      maxWidth: '95vw',
      autoFocus: department ? undefined : 'first-tabbable',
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
    this.list.busy.run(department.id, action, send, {
      next: () => {
        if (noticeKey) {
          this.successNotifier.show(translate(noticeKey));
        }
        this.list.reload();
      },
      error: (failure: unknown) => this.actionError.set(toApiError(failure, translate(errorKey)).message),
    });
  }
}
