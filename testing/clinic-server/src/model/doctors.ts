export const DEPARTMENT_TYPES = ['medical', 'administrative', 'technical', 'support'] as const;

export type DepartmentType = (typeof DEPARTMENT_TYPES)[number];

export const DEPARTMENT_STATUSES = ['active', 'inactive', 'archived'] as const;

export type DepartmentStatus = (typeof DEPARTMENT_STATUSES)[number];

export interface Department {
  id: number;
  clinic: number;
  name: string;
  code: string;
  department_type: DepartmentType;
  description: string;
  status: DepartmentStatus;
  /** While archived: the status a restore gives back (active when not known). */
  archived_from?: 'active' | 'inactive';
}

/** A staff account's doctor profile; the account's `doctor_id` is the profile's id. */
export interface Doctor {
  id: number;
  clinic: number;
  /** The account id. */
  user: number;
  department: number | null;
  professional_number: string;
  specialty: string;
  phone: string;
  is_active: boolean;
}

export interface DoctorData {
  departments: Map<number, Department>;
  doctors: Map<number, Doctor>;
}
