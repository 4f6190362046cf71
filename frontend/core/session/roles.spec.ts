import { describe, expect, it } from 'vitest';

import { ROLE_QUICK_LINKS, homeFor, primaryRole } from './roles';

describe('primaryRole and homeFor', () => {
  it.each([
    { roles: ['clinic_admin'], primary: 'clinic_admin', home: '/dashboard' },
    { roles: ['doctor'], primary: 'doctor', home: '/dashboard' },
    { roles: ['accountant'], primary: 'accountant', home: '/dashboard' },
    { roles: ['pharmacist'], primary: 'pharmacist', home: '/pharmacy' },
    { roles: ['lab_technician'], primary: 'lab_technician', home: '/laboratory' },
    { roles: ['nurse'], primary: 'nurse', home: '/hospitalization' },
    { roles: ['secretary'], primary: 'secretary', home: '/dashboard' },
    // Priority, not list order, decides.
    { roles: ['secretary', 'accountant'], primary: 'accountant', home: '/dashboard' },
    { roles: ['nurse', 'pharmacist'], primary: 'pharmacist', home: '/pharmacy' },
    { roles: ['lab_technician', 'nurse'], primary: 'lab_technician', home: '/laboratory' },
    { roles: ['patient', 'doctor'], primary: 'doctor', home: '/dashboard' },
    // No quick links, or no role the client knows: the dashboard, which the
    // staff frame's role check stops before it can loop.
    { roles: ['patient'], primary: 'patient', home: '/dashboard' },
    { roles: [], primary: undefined, home: '/dashboard' },
    { roles: ['janitor', 'Doctor'], primary: undefined, home: '/dashboard' },
    { roles: ['janitor', 'nurse'], primary: 'nurse', home: '/hospitalization' },
  ])('$roles → $primary, home $home', ({ roles, primary, home }) => {
    expect(primaryRole(roles)).toBe(primary);
    expect(homeFor(roles)).toBe(home);
  });

  it('gives a secretary who is also an accountant the accountant tabs', () => {
    expect(ROLE_QUICK_LINKS[primaryRole(['secretary', 'accountant']) as 'accountant']).toEqual([
      '/dashboard',
      '/billing',
      '/payments',
      '/hospitalization/stays',
    ]);
  });
});
