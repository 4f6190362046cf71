import assert from 'node:assert/strict';
import Fastify from 'fastify';
import { describe, it } from 'node:test';
import { ApiFailure, sendFailure } from '../src/shared/errors.ts';
import { gate } from '../src/shared/gate.ts';
import { API, bearer, signIn, standInForTests } from './helpers.ts';

const h = standInForTests();

function account(username: string) {
  return [...h.context.store.data.accounts.values()].find((candidate) => candidate.username === username)!;
}

describe('an account holding the patient role', () => {
  const own: { method: 'GET' | 'PATCH' | 'DELETE'; url: string; payload?: object; status: number }[] = [
    { method: 'GET', url: '/accounts/me/', status: 200 },
    { method: 'PATCH', url: '/accounts/me/', payload: { language: 'en' }, status: 200 },
    { method: 'DELETE', url: '/accounts/me/photo/', status: 204 },
  ];
  for (const call of own) {
    it(`reaches its own account: ${call.method} ${call.url}`, async () => {
      const session = await signIn(h.app, 'patient');
      const response = await h.app.inject({ method: call.method, url: `${API}${call.url}`, headers: bearer(session.access), ...(call.payload ? { payload: call.payload } : {}) });
      assert.equal(response.statusCode, call.status, response.body);
    });
  }

  const staff = ['/patients/', '/patients/8/', '/patients/export/', '/doctors/1/', '/departments/', '/departments/1/', '/clinics/1/'];
  for (const url of staff) {
    it(`is refused ${url} with 403, even its own patient record`, async () => {
      const session = await signIn(h.app, 'patient');
      const response = await h.app.inject({ method: 'GET', url: `${API}${url}`, headers: bearer(session.access) });
      assert.equal(response.statusCode, 403, response.body);
      assert.equal(response.json().code, 'permission_denied');
    });
  }

  it('is refused staff calls even when it also holds a staff role', async () => {
    account('admin').roles.push('patient');
    const session = await signIn(h.app, 'admin');
    assert.equal((await h.app.inject({ method: 'GET', url: `${API}/patients/`, headers: bearer(session.access) })).statusCode, 403);
    assert.equal((await h.app.inject({ method: 'GET', url: `${API}/accounts/me/`, headers: bearer(session.access) })).statusCode, 200);
  });

  it('gets 401, not 403, for a missing token: the client then renews it', async () => {
    const response = await h.app.inject({ method: 'GET', url: `${API}/patients/` });
    assert.equal(response.statusCode, 401);
  });

  it('is refused before the body is read', async () => {
    const session = await signIn(h.app, 'patient');
    const response = await h.app.inject({
      method: 'POST',
      url: `${API}/patients/`,
      headers: { ...bearer(session.access), 'content-type': 'application/json' },
      payload: '{not json',
    });
    assert.equal(response.statusCode, 403);
  });
});

describe('a route whose handler checks nothing', () => {
  it('is closed to patients and to callers without a token, and open to staff', async () => {
    const app = Fastify();
    app.decorateRequest('account', null);
    app.setErrorHandler((error, request, reply) => sendFailure(reply, request, error as ApiFailure));
    await app.register(
      async (api) => {
        api.addHook('onRequest', gate(h.context, API));
        api.get('/new-staff-page/', async () => ({ secret: true }));
      },
      { prefix: API },
    );
    const cases = [
      { who: 'patient', status: 403 },
      { who: null, status: 401 },
      { who: 'nurse', status: 200 },
    ];
    for (const { who, status } of cases) {
      const headers = who === null ? {} : bearer((await signIn(h.app, who)).access);
      const response = await app.inject({ method: 'GET', url: `${API}/new-staff-page/`, headers });
      assert.equal(response.statusCode, status, `${who}: ${response.body}`);
    }
    await app.close();
  });
});
