/** Every role the server may put in a user's `roles`, in priority order. */
export const ROLES = [
  'clinic_admin',
  'doctor',
  'accountant',
  'pharmacist',
  'lab_technician',
  'nurse',
  'secretary',
  'patient',
] as const;

export type Role = (typeof ROLES)[number];
export type StaffRole = Exclude<Role, 'patient'>;

/**
 * Each staff role's handset tabs; the first entry is the role's home page.
 * Patients have none: the portal has a tab bar of its own.
 */
export const ROLE_QUICK_LINKS: Readonly<Record<StaffRole, readonly string[]>> = {
  clinic_admin: ['/dashboard', '/patients', '/appointments', '/billing'],
  doctor: ['/dashboard', '/patients', '/appointments', '/consultations'],
  accountant: ['/dashboard', '/billing', '/payments', '/hospitalization/stays'],
  pharmacist: ['/pharmacy', '/notifications'],
  lab_technician: ['/laboratory', '/notifications'],
  nurse: ['/hospitalization', '/notifications'],
  secretary: ['/dashboard', '/patients', '/appointments', '/visitors'],
};

export const DASHBOARD_ROLES: readonly Role[] = ['doctor', 'secretary', 'accountant', 'clinic_admin'];

/** The first role of `ROLES` that the list holds; values the client does not know are skipped. */
export function primaryRole(roles: readonly string[]): Role | undefined {
  return ROLES.find((role) => roles.includes(role));
}

export function homeFor(roles: readonly string[]): string {
  const role = primaryRole(roles);
  const links = role && role !== 'patient' ? ROLE_QUICK_LINKS[role] : undefined;
  return links?.[0] ?? '/dashboard';
}
