import { translate } from '@jsverse/transloco';

import { AvatarKind } from '../../core/display/avatar';
import { environment } from '../../core/environment';
import { labelMap } from '../../core/labels/label-map';

/** Where the staff accounts live. */
export const STAFF_URL = `${environment.apiBaseUrl}/accounts/staff/`;

export function staffUrl(id: number | string): string {
  return `${STAFF_URL}${id}/`;
}

/** The roles this page gives and takes, in the order the role block lists them. */
export const STAFF_ROLES = ['secretary', 'accountant', 'clinic_admin', 'pharmacist', 'lab_technician', 'nurse'] as const;
export type StaffRole = (typeof STAFF_ROLES)[number];

export const STAFF_ROLE_LABELS = labelMap('labels.staffRole', STAFF_ROLES);

/** A staff account as the staff resource answers it. */
export interface StaffMember {
  id: number;
  username: string;
  first_name: string;
  last_name: string;
  email: string;
  photo: string | null;
  roles?: string[] | null;
  /** A single role, read where `roles` is absent. */
  role?: string | null;
  is_active: boolean;
}

export interface StaffCreateBody {
  username: string;
  email: string;
  first_name: string;
  last_name: string;
  password: string;
  roles: string[];
}

export type StaffUpdateBody = Pick<StaffCreateBody, 'first_name' | 'last_name' | 'email'>;

function isStaffRole(role: string): role is StaffRole {
  return (STAFF_ROLES as readonly string[]).includes(role);
}

/** The member's roles as listed, else the single role. */
function heldRoles(member: Pick<StaffMember, 'roles' | 'role'>): string[] {
  if (Array.isArray(member.roles)) {
    return member.roles;
  }
  return member.role ? [member.role] : [];
}

/** The roles this page may change, in the member's own order. */
export function staffRolesOf(member: Pick<StaffMember, 'roles' | 'role'>): StaffRole[] {
  return heldRoles(member).filter(isStaffRole);
}

/** Every role the member holds, in words; "doctor" reads from the general role names. */
export function memberRoleLabels(member: Pick<StaffMember, 'roles' | 'role'>): string[] {
  const roles = member.roles && member.roles.length > 0 ? member.roles : member.role ? [member.role] : [];
  return roles.map((role) => (isStaffRole(role) ? STAFF_ROLE_LABELS[role] : translate(`roles.${role}`)));
}

export function isDoctorMember(member: Pick<StaffMember, 'roles' | 'role'>): boolean {
  return (Array.isArray(member.roles) && member.roles.includes('doctor')) || member.role === 'doctor';
}

export function avatarKind(member: Pick<StaffMember, 'roles' | 'role'>): AvatarKind {
  return isDoctorMember(member) ? 'doctor' : 'staff';
}

export function memberName(member: Pick<StaffMember, 'first_name' | 'last_name'>): string {
  return `${member.first_name ?? ''} ${member.last_name ?? ''}`.trim();
}

/** Ticking appends (never twice), unticking removes: the set keeps the order of ticking. */
export function tickRole<R extends string>(roles: readonly R[], role: R, ticked: boolean): R[] {
  const others = roles.filter((held) => held !== role);
  return ticked ? [...others, role] : others;
}

/** The same roles, whatever their order. */
export function sameRoleSet(a: readonly string[], b: readonly string[]): boolean {
  const left = [...a].sort();
  const right = [...b].sort();
  return left.length === right.length && left.every((role, at) => role === right[at]);
}

/** Whoever holds both can take a payment and refund it: the block warns, without forbidding it. */
export function cashWarning(roles: readonly string[]): boolean {
  return roles.includes('clinic_admin') && roles.includes('accountant');
}
