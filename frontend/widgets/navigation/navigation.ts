import { DASHBOARD_ROLES, ROLES, ROLE_QUICK_LINKS, Role, primaryRole } from '../../core/session/roles';
import { CurrentUser } from '../../core/session/session';
import { EffectiveTheme } from '../../core/theme/theme.service';

/** An entry of the side menu or a bottom tab: for users who hold any of `roles`. */
export interface NavItem {
  readonly labelKey: string;
  readonly icon: string;
  readonly route: string;
  readonly roles: readonly Role[];
}

/** A tab of the handset tab bar; `badge` only on the notifications tab. */
export interface BottomTab {
  readonly labelKey: string;
  readonly icon: string;
  readonly route: string;
  readonly badge?: number;
}

const A = 'clinic_admin';
const D = 'doctor';
const C = 'accountant';
const P = 'pharmacist';
const L = 'lab_technician';
const N = 'nurse';
const S = 'secretary';

/** Every page the side menu can offer, with the roles it is offered to. */
export const NAV_ITEMS: readonly NavItem[] = [
  { labelKey: 'nav.dashboard', icon: 'dashboard', route: '/dashboard', roles: DASHBOARD_ROLES },
  { labelKey: 'nav.appointments', icon: 'event', route: '/appointments', roles: [D, S, A] },
  { labelKey: 'nav.patients', icon: 'people', route: '/patients', roles: [D, S, C, A] },
  { labelKey: 'nav.consultations', icon: 'medical_information', route: '/consultations', roles: [D, A] },
  { labelKey: 'nav.medicalRecords', icon: 'folder_shared', route: '/medical-records', roles: [D] },
  { labelKey: 'nav.prescriptions', icon: 'description', route: '/prescriptions', roles: [D, A] },
  { labelKey: 'nav.billing', icon: 'receipt_long', route: '/billing', roles: [S, C, A, D] },
  { labelKey: 'nav.payments', icon: 'payments', route: '/payments', roles: [S, C, A, D] },
  { labelKey: 'nav.auditLog', icon: 'history', route: '/audit-log', roles: [A] },
  { labelKey: 'nav.activityReport', icon: 'summarize', route: '/reports', roles: [A] },
  { labelKey: 'nav.doctors', icon: 'medical_services', route: '/doctors', roles: [D, S, C, A] },
  { labelKey: 'nav.staff', icon: 'people', route: '/staff', roles: [A] },
  { labelKey: 'nav.settings', icon: 'settings', route: '/settings', roles: [A] },
  { labelKey: 'nav.departments', icon: 'apartment', route: '/departments', roles: [A] },
  { labelKey: 'nav.pharmacy', icon: 'medication', route: '/pharmacy', roles: [P, A] },
  { labelKey: 'nav.visitors', icon: 'badge', route: '/visitors', roles: [S, A] },
  { labelKey: 'nav.hospitalization', icon: 'bed', route: '/hospitalization', roles: [D, N, S, A] },
  { labelKey: 'nav.stays', icon: 'list_alt', route: '/hospitalization/stays', roles: [C] },
  { labelKey: 'nav.wards', icon: 'meeting_room', route: '/wards', roles: [A] },
  { labelKey: 'nav.laboratory', icon: 'biotech', route: '/laboratory', roles: [D, L, A] },
  { labelKey: 'nav.labCatalog', icon: 'science', route: '/lab-tests', roles: [A] },
];

/** Only a bottom tab: the notifications have the bell in the header instead of a menu entry. */
export const NOTIFICATIONS_NAV_ITEM: NavItem = {
  labelKey: 'notifications.title',
  icon: 'notifications',
  route: '/notifications',
  roles: [D, S, C, A, P, L, N],
};

/** The side menu's order: groups of routes, a divider between two groups. */
export const NAV_GROUPS: readonly (readonly string[])[] = [
  ['/dashboard'],
  ['/patients', '/appointments', '/visitors'],
  ['/hospitalization', '/consultations', '/medical-records', '/prescriptions', '/laboratory', '/pharmacy'],
  ['/billing', '/payments', '/hospitalization/stays'],
  ['/reports', '/audit-log'],
  ['/doctors', '/staff', '/departments', '/wards', '/lab-tests'],
  ['/settings'],
];

/** The one condition on a menu item or a tab: the user holds one of its roles. */
export function canSee(item: NavItem | undefined, roles: readonly string[]): item is NavItem {
  return item !== undefined && item.roles.some((role) => roles.includes(role));
}

/** The side menu of a user holding `roles`: the union of their roles' items, groups left empty dropped. */
export function navGroupsFor(roles: readonly string[]): NavItem[][] {
  return NAV_GROUPS.map((group) =>
    group.map((route) => NAV_ITEMS.find((item) => item.route === route)).filter((item) => canSee(item, roles)),
  ).filter((group) => group.length > 0);
}

/**
 * The handset tabs come from the primary role alone, so a user with several
 * roles gets the tabs of the one that decides their home page.
 */
export function bottomTabsFor(roles: readonly string[], unreadCount: number): BottomTab[] {
  const role = primaryRole(roles);
  const links = role && role !== 'patient' ? ROLE_QUICK_LINKS[role] : [];
  const entries = [...NAV_ITEMS, NOTIFICATIONS_NAV_ITEM];
  return links
    .map((route) => entries.find((item) => item.route === route))
    .filter((item) => canSee(item, roles))
    .map(({ labelKey, icon, route }) =>
      route === NOTIFICATIONS_NAV_ITEM.route ? { labelKey, icon, route, badge: unreadCount } : { labelKey, icon, route },
    );
}

/** The dictionary keys of the roles a user holds, in priority order. */
export function roleKeysOf(roles: readonly string[]): string[] {
  return ROLES.filter((role) => roles.includes(role)).map((role) => `roles.${role}`);
}

/** What the chip's circle shows when there is no photo. */
export function userInitials(user: Pick<CurrentUser, 'first_name' | 'last_name' | 'username'> | null): string {
  if (!user) {
    return '';
  }
  const initials = `${user.first_name?.charAt(0) ?? ''}${user.last_name?.charAt(0) ?? ''}`;
  return (initials || (user.username?.charAt(0) ?? '')).toUpperCase();
}

/** The two logos of a clinic record that the frame reads. */
export interface ClinicLogos {
  readonly logo_light?: string | null;
  readonly logo_dark?: string | null;
}

/**
 * The clinic's logo for the theme, falling back to the other one: a clinic
 * that uploaded a single logo sees it in both themes. Null leaves the
 * product logo in its place.
 */
export function clinicLogoFor(clinic: ClinicLogos | null | undefined, theme: EffectiveTheme): string | null {
  if (!clinic) {
    return null;
  }
  const [first, second] = theme === 'dark' ? [clinic.logo_dark, clinic.logo_light] : [clinic.logo_light, clinic.logo_dark];
  return first || second || null;
}
