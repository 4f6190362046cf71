import { environment } from '../../core/environment';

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
