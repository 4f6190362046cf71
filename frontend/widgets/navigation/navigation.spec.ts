import { describe, expect, it } from 'vitest';

import { NAV_GROUPS, NAV_ITEMS, bottomTabsFor, clinicLogoFor, navGroupsFor, roleKeysOf, userInitials } from './navigation';

/** A menu written as the routes of each group, groups joined by " | ". */
function menuOf(roles: string[]): string {
  return navGroupsFor(roles)
    .map((group) => group.map((item) => item.route).join(', '))
    .join(' | ');
}

describe('side menu by role', () => {
  it.each([
    {
      roles: ['clinic_admin'],
      menu:
        '/dashboard | /patients, /appointments, /visitors | /hospitalization, /consultations, /prescriptions, /laboratory, /pharmacy' +
        ' | /billing, /payments | /reports, /audit-log | /doctors, /staff, /departments, /wards, /lab-tests | /settings',
    },
    {
      roles: ['doctor'],
      menu:
        '/dashboard | /patients, /appointments | /hospitalization, /consultations, /medical-records, /prescriptions, /laboratory' +
        ' | /billing, /payments | /doctors',
    },
    { roles: ['secretary'], menu: '/dashboard | /patients, /appointments, /visitors | /hospitalization | /billing, /payments | /doctors' },
    { roles: ['accountant'], menu: '/dashboard | /patients | /billing, /payments, /hospitalization/stays | /doctors' },
    { roles: ['pharmacist'], menu: '/pharmacy' },
    { roles: ['lab_technician'], menu: '/laboratory' },
    { roles: ['nurse'], menu: '/hospitalization' },
    // Several roles: the union, in the menu's own order.
    {
      roles: ['accountant', 'clinic_admin'],
      menu:
        '/dashboard | /patients, /appointments, /visitors | /hospitalization, /consultations, /prescriptions, /laboratory, /pharmacy' +
        ' | /billing, /payments, /hospitalization/stays | /reports, /audit-log | /doctors, /staff, /departments, /wards, /lab-tests | /settings',
    },
    {
      roles: ['secretary', 'accountant'],
      menu: '/dashboard | /patients, /appointments, /visitors | /hospitalization | /billing, /payments, /hospitalization/stays | /doctors',
    },
    { roles: ['nurse', 'pharmacist'], menu: '/hospitalization, /pharmacy' },
    // The laboratory is a doctor's page already: nothing added, nothing repeated.
    {
      roles: ['lab_technician', 'doctor'],
      menu:
        '/dashboard | /patients, /appointments | /hospitalization, /consultations, /medical-records, /prescriptions, /laboratory' +
        ' | /billing, /payments | /doctors',
    },
    // Nothing the frame knows: an empty menu, not a crash.
    { roles: [], menu: '' },
    { roles: ['patient'], menu: '' },
    { roles: ['janitor'], menu: '' },
  ])('$roles', ({ roles, menu }) => {
    expect(menuOf(roles)).toBe(menu);
  });

  it('offers every page exactly once', () => {
    const grouped = NAV_GROUPS.flat();
    expect([...grouped].sort()).toEqual(NAV_ITEMS.map((item) => item.route).sort());
  });
});

describe('bottom tabs by primary role', () => {
  it.each([
    { roles: ['clinic_admin'], tabs: ['/dashboard', '/patients', '/appointments', '/billing'] },
    { roles: ['doctor'], tabs: ['/dashboard', '/patients', '/appointments', '/consultations'] },
    { roles: ['secretary'], tabs: ['/dashboard', '/patients', '/appointments', '/visitors'] },
    { roles: ['accountant'], tabs: ['/dashboard', '/billing', '/payments', '/hospitalization/stays'] },
    { roles: ['nurse'], tabs: ['/hospitalization', '/notifications'] },
    { roles: ['lab_technician'], tabs: ['/laboratory', '/notifications'] },
    { roles: ['pharmacist'], tabs: ['/pharmacy', '/notifications'] },
    // The primary role decides: the stays the accountant role adds stay out of the tabs.
    { roles: ['accountant', 'clinic_admin'], tabs: ['/dashboard', '/patients', '/appointments', '/billing'] },
    { roles: ['secretary', 'accountant'], tabs: ['/dashboard', '/billing', '/payments', '/hospitalization/stays'] },
    { roles: ['nurse', 'pharmacist'], tabs: ['/pharmacy', '/notifications'] },
    { roles: [], tabs: [] },
    { roles: ['patient'], tabs: [] },
  ])('$roles → $tabs', ({ roles, tabs }) => {
    expect(bottomTabsFor(roles, 0).map((tab) => tab.route)).toEqual(tabs);
  });

  it('puts the unread count on the notifications tab only', () => {
    expect(bottomTabsFor(['nurse'], 150)).toEqual([
      { labelKey: 'nav.hospitalization', icon: 'bed', route: '/hospitalization' },
      { labelKey: 'notifications.title', icon: 'notifications', route: '/notifications', badge: 150 },
    ]);
  });
});

describe('chip texts', () => {
  it.each([
    { roles: ['accountant', 'clinic_admin'], keys: ['roles.clinic_admin', 'roles.accountant'] },
    { roles: ['secretary', 'janitor', 'doctor'], keys: ['roles.doctor', 'roles.secretary'] },
    { roles: [], keys: [] },
  ])('role line of $roles', ({ roles, keys }) => {
    expect(roleKeysOf(roles)).toEqual(keys);
  });

  it.each([
    { user: { first_name: 'aïssatou', last_name: 'Diallo', username: 'admin' }, initials: 'AD' },
    { user: { first_name: 'Khady', last_name: '', username: 'nurse' }, initials: 'K' },
    { user: { first_name: '', last_name: 'Ba', username: 'secretary' }, initials: 'B' },
    { user: { first_name: '', last_name: '', username: 'noroles' }, initials: 'N' },
    { user: null, initials: '' },
  ])('initials of $user → "$initials"', ({ user, initials }) => {
    expect(userInitials(user)).toBe(initials);
  });
});

describe('clinic logo for the theme', () => {
  const light = 'https://clinic.test/media/light.svg';
  const dark = 'https://clinic.test/media/dark.svg';
  it.each([
    { clinic: { logo_light: light, logo_dark: dark }, theme: 'light', logo: light },
    { clinic: { logo_light: light, logo_dark: dark }, theme: 'dark', logo: dark },
    { clinic: { logo_light: null, logo_dark: dark }, theme: 'light', logo: dark },
    { clinic: { logo_light: light, logo_dark: '' }, theme: 'dark', logo: light },
    { clinic: { logo_light: null, logo_dark: null }, theme: 'light', logo: null },
    { clinic: {}, theme: 'dark', logo: null },
    { clinic: null, theme: 'light', logo: null },
  ] as const)('$clinic in $theme → $logo', ({ clinic, theme, logo }) => {
    expect(clinicLogoFor(clinic, theme)).toBe(logo);
  });
});
