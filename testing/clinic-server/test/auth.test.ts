import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { API, bearer, me, PASSWORD, refresh, signIn, sleep, standInForTests } from './helpers.ts';

const h = standInForTests();

describe('sign-in', () => {
  const accepted = [
    { username: 'admin', roles: ['clinic_admin'], doctor_id: null },
    { username: 'doctor', roles: ['doctor'], doctor_id: 1 },
    { username: 'labtech', roles: ['lab_technician'], doctor_id: null },
    { username: 'patient', roles: ['patient'], doctor_id: null },
    { username: 'manager', roles: ['clinic_admin', 'accountant'], doctor_id: null },
    { username: 'noroles', roles: [], doctor_id: null },
  ];
  for (const account of accepted) {
    it(`signs in ${account.username} and answers the session`, async () => {
      const session = await signIn(h.app, account.username);
      assert.equal(typeof session.access, 'string');
      assert.equal(typeof session.refresh, 'string');
      assert.equal(session.user.username, account.username);
      assert.deepEqual(session.user.roles, account.roles);
      assert.equal(session.user.doctor_id, account.doctor_id);
      assert.equal(session.user.clinic, 1);
      assert.equal(session.user.clinic_currency, 'XOF');
      assert.equal(session.user.clinic_vat_rate, '0.1800');
      assert.equal(session.user.language, 'fr');
      assert.equal(session.user.photo, null);
      assert.equal((await me(h.app, session.access)).statusCode, 200);
    });
  }

  it('takes the address in any letter case', async () => {
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/auth/token/`,
      payload: { email: 'Doctor@Demo.Korvel.TEST', password: PASSWORD },
    });
    assert.equal(response.statusCode, 200);
  });

  const refused = [
    { name: 'wrong password', body: { email: 'admin@demo.korvel.test', password: 'nope-nope' } },
    { name: 'unknown address', body: { email: 'ghost@demo.korvel.test', password: PASSWORD } },
    { name: 'password of another letter case', body: { email: 'admin@demo.korvel.test', password: 'KORVEL-DEMO' } },
  ];
  for (const { name, body } of refused) {
    it(`refuses a ${name} with 401 and a message`, async () => {
      const response = await h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: body });
      assert.equal(response.statusCode, 401);
      assert.deepEqual(response.json(), {
        code: 'invalid_credentials',
        message: 'Incorrect email address or password.',
        field: null,
      });
    });
  }

  it('refuses a closed account like a wrong password', async () => {
    h.context.store.accountByEmail('nurse@demo.korvel.test')!.is_active = false;
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/auth/token/`,
      payload: { email: 'nurse@demo.korvel.test', password: PASSWORD },
    });
    assert.equal(response.statusCode, 401);
    assert.equal(response.json().code, 'invalid_credentials');
  });

  const incomplete = [
    { name: 'no e-mail', body: { password: PASSWORD }, field: 'email', code: 'required' },
    { name: 'an empty password', body: { email: 'admin@demo.korvel.test', password: '' }, field: 'password', code: 'required' },
    { name: 'a malformed e-mail', body: { email: 'admin demo', password: PASSWORD }, field: 'email', code: 'invalid_email' },
    { name: 'a password that is not text', body: { email: 'admin@demo.korvel.test', password: 42 }, field: 'password', code: 'invalid' },
  ];
  for (const { name, body, field, code } of incomplete) {
    it(`answers ${name} with 400 naming the field`, async () => {
      const response = await h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: body });
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().field, field);
      assert.equal(response.json().code, code);
      assert.equal(typeof response.json().message, 'string');
    });
  }

  it('answers a body that is not JSON with 400, not 500', async () => {
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/auth/token/`,
      headers: { 'content-type': 'application/json' },
      payload: '{"email": ',
    });
    assert.equal(response.statusCode, 400);
    assert.equal(response.json().code, 'parse_error');
  });
});

describe('token refresh', () => {
  it('answers a new access token and a rotated refresh token', async () => {
    const session = await signIn(h.app, 'secretary');
    const response = await refresh(h.app, session.refresh);
    assert.equal(response.statusCode, 200);
    const pair = response.json();
    assert.deepEqual(Object.keys(pair).sort(), ['access', 'refresh']);
    assert.notEqual(pair.access, session.access);
    assert.notEqual(pair.refresh, session.refresh);
    assert.equal((await me(h.app, pair.access)).json().username, 'secretary');
    assert.equal((await refresh(h.app, pair.refresh)).statusCode, 200);
  });

  it('refuses a refresh token that was already used', async () => {
    const session = await signIn(h.app, 'secretary');
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 200);
    const again = await refresh(h.app, session.refresh);
    assert.equal(again.statusCode, 401);
    assert.equal(again.json().code, 'token_not_valid');
  });

  it('refuses a refresh token after sign-out, and only that one', async () => {
    const first = await signIn(h.app, 'doctor');
    const second = await signIn(h.app, 'doctor');
    const logout = await h.app.inject({
      method: 'POST',
      url: `${API}/auth/logout/`,
      headers: bearer(first.access),
      payload: { refresh: first.refresh },
    });
    assert.equal(logout.statusCode, 200);
    assert.equal((await refresh(h.app, first.refresh)).statusCode, 401);
    assert.equal((await refresh(h.app, second.refresh)).statusCode, 200);
  });

  it('signs out even when the access token has run out', async () => {
    const session = await signIn(h.app, 'doctor');
    const logout = await h.app.inject({
      method: 'POST',
      url: `${API}/auth/logout/`,
      headers: bearer('expired.or.garbage'),
      payload: { refresh: session.refresh },
    });
    assert.equal(logout.statusCode, 200);
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);
  });

  it('refuses an expired refresh token with 401', async () => {
    h.context.store.refreshTtlSeconds = 0.2;
    const session = await signIn(h.app, 'accountant');
    await sleep(300);
    const response = await refresh(h.app, session.refresh);
    assert.equal(response.statusCode, 401);
    assert.equal(response.json().code, 'token_not_valid');
  });

  const faults = [
    { name: 'missing', token: undefined, status: 400 },
    { name: 'empty', token: '', status: 400 },
    { name: 'not a JWT', token: 'not-a-token', status: 400 },
    { name: 'not text', token: 12345, status: 400 },
    { name: 'with a forged signature', token: 'FORGED', status: 401 },
    { name: 'an access token', token: 'ACCESS', status: 401 },
  ];
  for (const fault of faults) {
    it(`answers a refresh token ${fault.name} with ${fault.status}`, async () => {
      const session = await signIn(h.app, 'nurse');
      let token = fault.token;
      if (token === 'ACCESS') token = session.access;
      if (token === 'FORGED') token = `${session.refresh.slice(0, session.refresh.lastIndexOf('.'))}.${'A'.repeat(43)}`;
      const response = await refresh(h.app, token);
      assert.equal(response.statusCode, fault.status);
      if (fault.status === 400) assert.equal(response.json().field, 'refresh');
    });
  }

  it('refuses the refresh token of an account closed meanwhile', async () => {
    const session = await signIn(h.app, 'pharmacist');
    h.context.store.accountByEmail('pharmacist@demo.korvel.test')!.is_active = false;
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);
  });
});
