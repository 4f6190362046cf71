import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { API, bearer, PASSWORD, refresh, signIn, standInForTests, succeeded } from './helpers.ts';

const h = standInForTests();
const { call } = h;
const accountId = (username: string) => [...h.context.store.data.accounts.values()].find((account) => account.username === username)!.id;
const NEW_MEMBER = { username: 'mdiop', email: 'mdiop@demo.korvel.test', first_name: 'Maïmouna', last_name: 'Diop', password: 'Teranga-2026', roles: ['secretary'] };

function signInAs(email: string, password: string) {
  return h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email, password } });
}

describe('the staff list', () => {
  it('holds the clinic accounts but the patient-only ones, by last name', async () => {
    const page = await succeeded(call('admin', 'GET', '/accounts/staff/?page_size=100'));
    const usernames = page.results.map((member: { username: string }) => member.username);
    assert.ok(!usernames.includes('patient'));
    assert.ok(usernames.includes('noroles') && usernames.includes('ltoure'));
    assert.equal(page.count, usernames.length);
    const names = page.results.map((member: { last_name: string }) => member.last_name).filter(Boolean);
    assert.deepEqual(names, [...names].sort((a, b) => a.localeCompare(b, 'fr')));
  });

  it('answers each member with its fields, and never a password', async () => {
    const page = await succeeded(call('admin', 'GET', '/accounts/staff/?search=docdesk'));
    assert.deepEqual(page.results, [
      {
        id: accountId('docdesk'),
        username: 'docdesk',
        first_name: 'Omar',
        last_name: 'Sané',
        email: 'docdesk@demo.korvel.test',
        photo: null,
        roles: ['doctor', 'secretary'],
        role: 'doctor',
        is_active: true,
        doctor_id: 3,
      },
    ]);
  });

  const filters = [
    { query: '?is_active=false', usernames: ['psarr', 'ltoure'] },
    { query: '?is_active=true&search=seck', usernames: ['nseck'] },
  ];
  for (const { query, usernames } of filters) {
    it(`filters ${query}`, async () => {
      const page = await succeeded(call('admin', 'GET', `/accounts/staff/${query}`));
      assert.deepEqual(page.results.map((member: { username: string }) => member.username), usernames);
    });
  }

  it('answers another clinic’s member with 404', async () => {
    h.context.store.data.accounts.get(accountId('nurse'))!.clinic = 2;
    assert.equal((await call('admin', 'GET', `/accounts/staff/${accountId('nurse')}/`)).statusCode, 404);
    assert.equal((await call('admin', 'GET', `/accounts/staff/${accountId('patient')}/`)).statusCode, 404);
  });
});

describe('creating a member', () => {
  it('signs in with the new password only, with the roles in the order given', async () => {
    const created = await call('admin', 'POST', '/accounts/staff/', { ...NEW_MEMBER, roles: ['nurse', 'secretary'] });
    assert.equal(created.statusCode, 201, created.body);
    assert.ok(!created.body.includes('Teranga-2026'));
    assert.deepEqual(created.json().roles, ['nurse', 'secretary']);
    assert.equal((await signInAs(NEW_MEMBER.email, 'Teranga-2026')).statusCode, 200);
    assert.equal((await signInAs(NEW_MEMBER.email, PASSWORD)).statusCode, 401);
  });

  const refusals = [
    { change: { username: 'ADMIN' }, field: 'username', code: 'username_taken' },
    { change: { username: 'with space' }, field: 'username', code: 'invalid_username' },
    { change: { email: 'Nurse@demo.korvel.test' }, field: 'email', code: 'email_taken' },
    { change: { email: 'no-at-sign' }, field: 'email', code: 'invalid_email' },
    { change: { first_name: '   ' }, field: 'first_name', code: 'required' },
    { change: { password: 'short' }, field: 'password', code: 'password_too_short' },
    { change: { password: '1234567890' }, field: 'password', code: 'password_entirely_numeric' },
    { change: { password: 'motdepasse' }, field: 'password', code: 'password_too_common' },
    { change: { roles: [] }, field: 'roles', code: 'roles_required' },
    { change: { roles: ['doctor'] }, field: 'roles', code: 'role_not_editable' },
    { change: { roles: ['patient', 'nurse'] }, field: 'roles', code: 'role_not_editable' },
    { change: { roles: ['janitor'] }, field: 'roles', code: 'invalid_choice' },
  ];
  for (const { change, field, code } of refusals) {
    it(`refuses ${JSON.stringify(change)} with 400 ${code} on ${field}, and adds no one`, async () => {
      const before = h.context.store.data.accounts.size;
      const response = await call('admin', 'POST', '/accounts/staff/', { ...NEW_MEMBER, ...change });
      assert.equal(response.statusCode, 400);
      assert.deepEqual([response.json().field, response.json().code], [field, code]);
      assert.equal(h.context.store.data.accounts.size, before);
    });
  }
});

describe('changing a member', () => {
  it('changes names and e-mail only, keeping the user name', async () => {
    const id = accountId('nurse');
    const changed = await succeeded(call('admin', 'PATCH', `/accounts/staff/${id}/`, { first_name: 'Khadija', last_name: 'Diop', email: 'khadija@demo.korvel.test', username: 'kdiop', roles: ['clinic_admin'] }));
    assert.deepEqual([changed.first_name, changed.email, changed.username, changed.roles], ['Khadija', 'khadija@demo.korvel.test', 'nurse', ['nurse']]);
    const taken = await call('admin', 'PATCH', `/accounts/staff/${id}/`, { email: 'secretary@demo.korvel.test' });
    assert.deepEqual([taken.statusCode, taken.json().field], [400, 'email']);
    // Its own address, in another case, is no clash.
    await succeeded(call('admin', 'PATCH', `/accounts/staff/${id}/`, { email: 'KHADIJA@demo.korvel.test' }));
  });

  const roleChanges = [
    { username: 'nurse', roles: ['accountant', 'nurse'], expected: ['accountant', 'nurse'] },
    // "doctor" stays with its profile, even when no editable role is left.
    { username: 'docdesk', roles: [], expected: ['doctor'] },
    { username: 'admindoc', roles: ['secretary'], expected: ['secretary', 'doctor'] },
  ];
  for (const { username, roles, expected } of roleChanges) {
    it(`sets ${username}'s roles ${JSON.stringify(roles)} as ${JSON.stringify(expected)}`, async () => {
      const changed = await succeeded(call('admin', 'POST', `/accounts/staff/${accountId(username)}/role/`, { roles }));
      assert.deepEqual(changed.roles, expected);
    });
  }

  it('refuses to leave a non-doctor without a role', async () => {
    const response = await call('admin', 'POST', `/accounts/staff/${accountId('nurse')}/role/`, { roles: [] });
    assert.deepEqual([response.statusCode, response.json().code], [400, 'roles_required']);
  });
});

describe('the last active administrator, and oneself', () => {
  /** Leaves `admin` as the demo clinic's only active administrator. */
  function onlyAdmin() {
    for (const username of ['manager', 'admindoc']) h.context.store.data.accounts.get(accountId(username))!.is_active = false;
  }

  const refusals = [
    { name: 'a role change dropping the last administrator', by: 'admin', url: () => `/accounts/staff/${accountId('admin')}/role/`, body: { roles: ['accountant'] }, code: 'last_admin', setup: onlyAdmin },
    { name: 'deactivating oneself', by: 'admin', url: () => `/accounts/staff/${accountId('admin')}/deactivate/`, body: {}, code: 'cannot_deactivate_self' },
    { name: 'resetting one’s own password', by: 'admin', url: () => `/accounts/staff/${accountId('admin')}/reset-password/`, body: { new_password: 'Teranga-2026' }, code: 'cannot_reset_self' },
  ];
  for (const { name, by, url, body, code, setup } of refusals) {
    it(`refuses ${name} with 400 ${code}`, async () => {
      setup?.();
      const response = await call(by, 'POST', url(), body);
      assert.deepEqual([response.statusCode, response.json().code], [400, code]);
    });
  }

  it('lets an administrator give up the role while another one is active', async () => {
    const changed = await succeeded(call('manager', 'POST', `/accounts/staff/${accountId('manager')}/role/`, { roles: ['accountant'] }));
    assert.deepEqual(changed.roles, ['accountant']);
  });
});

describe('deactivation and password reset', () => {
  it('deactivation ends the member’s sessions at once; reactivation lets the member back in', async () => {
    const session = await signIn(h.app, 'nurse');
    await succeeded(call('admin', 'POST', `/accounts/staff/${accountId('nurse')}/deactivate/`, {}));
    assert.equal((await h.app.inject({ method: 'GET', url: `${API}/accounts/me/`, headers: bearer(session.access) })).statusCode, 401);
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);
    assert.equal((await signInAs('nurse@demo.korvel.test', PASSWORD)).statusCode, 401);
    const back = await succeeded(call('admin', 'POST', `/accounts/staff/${accountId('nurse')}/reactivate/`, {}));
    assert.equal(back.is_active, true);
    assert.equal((await signInAs('nurse@demo.korvel.test', PASSWORD)).statusCode, 200);
  });

  it('reset answers 204 without a body, ends the sessions, and only the new password signs in', async () => {
    const session = await signIn(h.app, 'nurse');
    const response = await call('admin', 'POST', `/accounts/staff/${accountId('nurse')}/reset-password/`, { new_password: 'Nouveau-2026' });
    assert.deepEqual([response.statusCode, response.body], [204, '']);
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);
    assert.equal((await signInAs('nurse@demo.korvel.test', PASSWORD)).statusCode, 401);
    assert.equal((await signInAs('nurse@demo.korvel.test', 'Nouveau-2026')).statusCode, 200);
  });

  it('holds the reset to the password policy', async () => {
    const response = await call('admin', 'POST', `/accounts/staff/${accountId('nurse')}/reset-password/`, { new_password: '12345678' });
    assert.deepEqual([response.statusCode, response.json().field], [400, 'new_password']);
    assert.equal((await signInAs('nurse@demo.korvel.test', PASSWORD)).statusCode, 200);
  });
});

describe('a member’s photo', () => {
  const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);
  it('is set by the administrator at the account id, then removed', async () => {
    const id = accountId('doctor');
    const form = new FormData();
    form.append('photo', new Blob([new Uint8Array(PNG)], { type: 'image/png' }), 'photo.png');
    const admin = await signIn(h.app, 'admin');
    const answer = await h.app.inject({ method: 'POST', url: `${API}/accounts/staff/${id}/photo/`, headers: bearer(admin.access), payload: form });
    assert.equal(answer.statusCode, 200, answer.body);
    const photo = answer.json().photo as string;
    assert.match(photo, /\/media\/accounts\/\d+\/photo-[0-9a-f]+\.png$/);
    // The doctor list shows the same picture.
    assert.equal((await succeeded(call('admin', 'GET', '/doctors/1/'))).user.photo, photo);
    assert.equal((await call('admin', 'DELETE', `/accounts/staff/${id}/photo/`)).statusCode, 204);
    assert.equal((await succeeded(call('admin', 'GET', `/accounts/staff/${id}/`))).photo, null);
  });
});
