import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { standInForTests } from './helpers.ts';

const h = standInForTests();
const { call } = h;

/** Holding clinic_admin now is what counts, alone or with other roles. */
const ADMINS = ['admin', 'manager', 'admindoc'];
const OTHERS = ['doctor', 'accountant', 'pharmacist', 'labtech', 'nurse', 'secretary', 'docdesk', 'noroles', 'patient'];

// Member 6 is the demo nurse; department 1 Cardiologie; doctor 2 Rama Diagne.
const ADMIN_CALLS: { method: 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE'; url: string; body?: object }[] = [
  { method: 'GET', url: '/accounts/staff/' },
  { method: 'POST', url: '/accounts/staff/', body: {} },
  { method: 'GET', url: '/accounts/staff/6/' },
  { method: 'PATCH', url: '/accounts/staff/6/', body: { first_name: 'Khady' } },
  { method: 'POST', url: '/accounts/staff/6/role/', body: { roles: ['nurse'] } },
  { method: 'POST', url: '/accounts/staff/6/reset-password/', body: {} },
  { method: 'POST', url: '/accounts/staff/6/deactivate/', body: {} },
  { method: 'POST', url: '/accounts/staff/6/reactivate/', body: {} },
  { method: 'POST', url: '/accounts/staff/6/photo/', body: {} },
  { method: 'DELETE', url: '/accounts/staff/6/photo/' },
  { method: 'POST', url: '/departments/', body: {} },
  { method: 'PATCH', url: '/departments/1/', body: { name: 'Cardiologie' } },
  { method: 'POST', url: '/departments/1/deactivate/', body: {} },
  { method: 'POST', url: '/departments/4/activate/', body: {} },
  { method: 'POST', url: '/departments/1/archive/', body: {} },
  { method: 'POST', url: '/departments/5/restore/', body: {} },
  { method: 'POST', url: '/doctors/', body: {} },
  { method: 'POST', url: '/doctors/from-staff/', body: {} },
  { method: 'PUT', url: '/doctors/2/', body: {} },
  { method: 'DELETE', url: '/doctors/2/' },
  { method: 'PATCH', url: '/clinics/1/', body: {} },
  { method: 'GET', url: '/audit-log/' },
  { method: 'GET', url: '/reports/activity/' },
];

describe('calls for the clinic administrator only', () => {
  for (const { method, url, body } of ADMIN_CALLS) {
    it(`${method} ${url}: 403 but for clinic_admin`, async () => {
      for (const username of OTHERS) {
        const response = await call(username, method, url, body);
        assert.equal(response.statusCode, 403, `${username}: ${response.body}`);
      }
      for (const username of ADMINS) {
        h.context.store.reset();
        const response = await call(username, method, url, body);
        assert.ok(response.statusCode !== 403 && response.statusCode < 500, `${username}: ${response.statusCode} ${response.body}`);
      }
    });
  }

  it('follows the roles held now, not those at sign-in', async () => {
    assert.equal((await call('manager', 'GET', '/audit-log/')).statusCode, 200);
    const manager = [...h.context.store.data.accounts.values()].find((account) => account.username === 'manager')!;
    manager.roles = ['accountant'];
    assert.equal((await call('manager', 'GET', '/audit-log/')).statusCode, 403);
  });
});
