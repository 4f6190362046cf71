import { environment } from '../core/environment';
import { ApiResource, apiResource } from '../core/lists/api-resource';
import { PagedList, emptyPage } from '../core/lists/paged-list';
import { labelMap } from '../core/labels/label-map';
import { ToneTable } from '../core/labels/status-tone';

/** Where the departments live. */
export const DEPARTMENTS_URL = `${environment.apiBaseUrl}/departments/`;

export const DEPARTMENT_STATUSES = ['active', 'inactive', 'archived'] as const;
export type DepartmentStatus = (typeof DEPARTMENT_STATUSES)[number];

export const DEPARTMENT_TYPES = ['medical', 'administrative', 'technical', 'support'] as const;
export type DepartmentType = (typeof DEPARTMENT_TYPES)[number];

/** A department as the department resource answers it. */
export interface Department {
  id: number;
  name: string;
  /** A short code shown beside the name. */
  code: string;
  department_type: DepartmentType;
  description: string;
  status: DepartmentStatus;
}

/** How many departments a picker offers: the first page of the list only. */
export const DEPARTMENT_CHOICES_SIZE = 100;

/** The picker's request: the active departments. */
export function activeDepartmentsRequest(): { url: string; params: Record<string, number | string> } {
  return { url: DEPARTMENTS_URL, params: { status: 'active', page_size: DEPARTMENT_CHOICES_SIZE } };
}

/** The key order is the order of the type select and of the status filter. */
export const DEPARTMENT_TYPE_LABELS = labelMap('labels.departmentType', DEPARTMENT_TYPES);
export const DEPARTMENT_STATUS_LABELS = labelMap('labels.departmentStatus', DEPARTMENT_STATUSES);

/** The list's table reads an inactive department as a warning; its cards keep the shared tones. */
export const DEPARTMENT_TABLE_TONES: ToneTable = { active: 'success', inactive: 'warning', archived: 'neutral' };

export const DEPARTMENT_NAME_MAX = 150;
export const DEPARTMENT_CODE_MAX = 30;

export function departmentUrl(id: number | string): string {
  return `${DEPARTMENTS_URL}${id}/`;
}

/** What create and update send, and the form's model. */
export interface DepartmentModel {
  name: string;
  code: string;
  department_type: DepartmentType | '';
  description: string;
}

export function emptyDepartmentModel(): DepartmentModel {
  return { name: '', code: '', department_type: 'medical', description: '' };
}

export function departmentModel(department: Department): DepartmentModel {
  return {
    name: department.name,
    code: department.code,
    department_type: department.department_type,
    description: department.description ?? '',
  };
}

export type DepartmentToggle = 'activate' | 'deactivate';
export type DepartmentArchiving = 'archive' | 'restore';

/** The row actions a status offers. */
export interface DepartmentActions {
  /** Shown always; an archived department is read-only. */
  canEdit: boolean;
  /** Activate or deactivate; none for an archived department. */
  toggle: DepartmentToggle | null;
  archiving: DepartmentArchiving;
}

/**
 * What a row offers, from its status alone. A running action disables the
 * status buttons of its row, never the edit button: that is the page's.
 */
export function departmentActions(status: DepartmentStatus | string): DepartmentActions {
  if (status === 'archived') {
    return { canEdit: false, toggle: null, archiving: 'restore' };
  }
  return { canEdit: true, toggle: status === 'inactive' ? 'activate' : 'deactivate', archiving: 'archive' };
}

/**
 * The department choices of the doctor dialogs: the active ones, first page.
 * Call it while the dialog is built.
 */
export function activeDepartmentChoices(): ApiResource<PagedList<Department>> {
  return apiResource(() => ({ url: DEPARTMENTS_URL, params: { is_active: true } }), { defaultValue: emptyPage<Department>() });
}
