import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import type { SeedData } from '../src/model/store.ts';
import { seed } from '../src/seed.ts';
import { tokenFingerprint } from '../src/test-controls/request-log.ts';
import { API, bearer, harness, type Harness, me, PASSWORD, refresh, signIn, sleep } from './helpers.ts';

let h: Harness;
before(async () => {
  h = await harness();
});
after(() => h.app.close());
beforeEach(async () => {
  assert.equal((await control('POST', '/reset')).statusCode, 204);
});

function control(method: 'GET' | 'POST' | 'DELETE', path: string, payload?: object) {
  return h.app.inject({ method, url: `/__test__${path}`, ...(payload ? { payload } : {}) });
}

describe('refresh mode', () => {
  const forced = [
    { status: 400, json: true },
    { status: 401, json: true },
    { status: 503, json: false },
  ];
  for (const mode of forced) {
    it(`makes the refresh endpoint answer ${mode.status}, then answers normally again`, async () => {
      const session = await signIn(h.app, 'doctor');
      assert.deepEqual((await control('POST', '/refresh-mode', { status: mode.status })).json(), { status: mode.status });
      const refused = await refresh(h.app, session.refresh);
      assert.equal(refused.statusCode, mode.status);
      if (mode.json) assert.equal(typeof refused.json().code, 'string');
      // A gateway failure carries no message, so the client falls back to its status text.
      else assert.doesNotMatch(refused.body, /"message"/);
      // Other routes are not affected.
      assert.equal((await me(h.app, session.access)).statusCode, 200);

      await control('POST', '/refresh-mode', { status: 200 });
      assert.equal((await refresh(h.app, session.refresh)).statusCode, 200);
    });
  }

  for (const status of [418, '503', null]) {
    it(`refuses the mode ${JSON.stringify(status)}`, async () => {
      const response = await control('POST', '/refresh-mode', { status });
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().field, 'status');
    });
  }
});

describe('token lifetimes', () => {
  it('makes an access token expire, after which the refresh token still renews it', async () => {
    // Long enough for the first call to come within it on a loaded machine.
    const set = await control('POST', '/token-lifetimes', { access_seconds: 2 });
    assert.deepEqual(set.json(), { access_seconds: 2, refresh_seconds: 86400 });
    const session = await signIn(h.app, 'nurse');
    assert.equal((await me(h.app, session.access)).statusCode, 200);
    await sleep(2_100);
    const expired = await me(h.app, session.access);
    assert.equal(expired.statusCode, 401);
    assert.equal(expired.json().code, 'token_not_valid');
    const renewed = await refresh(h.app, session.refresh);
    assert.equal(renewed.statusCode, 200);
    assert.equal((await me(h.app, renewed.json().access)).statusCode, 200);
  });

  it('makes a refresh token expire', async () => {
    await control('POST', '/token-lifetimes', { refresh_seconds: 0.3 });
    const session = await signIn(h.app, 'nurse');
    await sleep(400);
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 401);
    // The access token keeps its own, longer lifetime.
    assert.equal((await me(h.app, session.access)).statusCode, 200);
  });

  const invalid = [{}, { access_seconds: 0 }, { access_seconds: -1 }, { refresh_seconds: '60' }];
  for (const body of invalid) {
    it(`refuses ${JSON.stringify(body)}`, async () => {
      assert.equal((await control('POST', '/token-lifetimes', body)).statusCode, 400);
    });
  }
});

describe('request log', () => {
  it('records API requests with the language and a fingerprint of the credential', async () => {
    const session = await signIn(h.app, 'admin');
    await control('DELETE', '/requests');
    await h.app.inject({
      method: 'GET',
      url: `${API}/clinics/1/?page=2&tag=a&tag=b`,
      headers: { ...bearer(session.access), 'accept-language': 'fr' },
    });
    await h.app.inject({
      method: 'POST',
      url: `${API}/auth/token/refresh/`,
      headers: { 'accept-language': 'en' },
      payload: { refresh: session.refresh },
    });
    await h.app.inject({ method: 'GET', url: '/media/clinics/1/logo-light.svg' });

    const log = (await control('GET', '/requests')).json();
    assert.equal(log.length, 2);
    assert.deepEqual({ ...log[0], time: undefined }, {
      time: undefined,
      method: 'GET',
      path: `${API}/clinics/1/`,
      query: { page: '2', tag: ['a', 'b'] },
      authorization: `Bearer ${tokenFingerprint(session.access)}`,
      accept_language: 'fr',
      status: 200,
    });
    assert.equal(log[1].path, `${API}/auth/token/refresh/`);
    assert.equal(log[1].authorization, null);
    assert.equal(log[1].accept_language, 'en');
    assert.ok(!JSON.stringify(log).includes(session.access), 'the log holds no token');
    assert.ok(!JSON.stringify(log).includes(session.refresh), 'the log holds no token');

    assert.equal((await control('DELETE', '/requests')).statusCode, 204);
    assert.deepEqual((await control('GET', '/requests')).json(), []);
  });

  it('records the status of refused requests', async () => {
    await h.app.inject({ method: 'GET', url: `${API}/accounts/me/`, headers: { authorization: 'Bearer' } });
    const [entry] = (await control('GET', '/requests')).json();
    assert.equal(entry.status, 401);
    assert.equal(entry.authorization, 'Bearer');
  });
});

describe('reset', () => {
  it('restores the seed and forgets sessions, overrides and the log', async () => {
    const session = await signIn(h.app, 'doctor');
    await h.app.inject({
      method: 'PATCH',
      url: `${API}/accounts/me/`,
      headers: bearer(session.access),
      payload: { language: 'en' },
    });
    await h.app.inject({ method: 'POST', url: `${API}/auth/logout/`, payload: { refresh: session.refresh } });
    await control('POST', '/token-lifetimes', { access_seconds: 5, refresh_seconds: 5 });
    await control('POST', '/refresh-mode', { status: 503 });

    assert.equal((await control('POST', '/reset/')).statusCode, 204);

    assert.deepEqual((await control('GET', '/requests')).json(), []);
    assert.equal((await signIn(h.app, 'doctor')).user.language, 'fr');
    assert.equal((await refresh(h.app, session.refresh)).statusCode, 200, 'blacklist and refresh mode cleared');
    assert.equal(h.context.store.accessTtlSeconds, 300);
    assert.equal(h.context.store.refreshTtlSeconds, 86400);
  });
});

describe('two resets in a row', () => {
  /** Every object the data hold, records, lists, maps, dates and buffers alike. */
  function objectsOf(data: SeedData): Set<object> {
    const found = new Set<object>();
    const visit = (value: unknown): void => {
      if (value === null || typeof value !== 'object' || found.has(value)) return;
      found.add(value);
      if (Buffer.isBuffer(value) || value instanceof Date) return;
      if (value instanceof Map) for (const item of value.values()) visit(item);
      else if (value instanceof Set || Array.isArray(value)) for (const item of value) visit(item);
      else for (const item of Object.values(value)) visit(item);
    };
    visit(data);
    return found;
  }

  for (const clock of [{}, { now: '2026-03-11T10:30:00Z' }]) {
    it(`share no object and forget edits made in between (${JSON.stringify(clock)})`, async () => {
      // Twice first, so that a pinned clock's second reset is already a copy of what the first kept.
      for (let round = 0; round < 2; round++) assert.equal((await control('POST', '/reset', clock)).statusCode, 204);
      const first = h.context.store.data;
      const invoice = first.invoices.values().next().value!;
      const lineCount = invoice.lines.length;
      const admin = first.accounts.get(1)!;
      const logo = first.media.get('/media/clinics/1/logo-light.svg')!;
      const logoText = logo.bytes.toString();
      assert.ok(lineCount > 0);

      // Edits in place, below the records: what a careless route could do.
      invoice.lines.length = 0;
      admin.roles.push('nurse');
      admin.password.salt.fill(0);
      admin.password.hash.fill(0);
      logo.bytes.fill(0x20);
      const before = objectsOf(first);

      assert.equal((await control('POST', '/reset', clock)).statusCode, 204);
      const second = h.context.store.data;
      const shared = [...objectsOf(second)].filter((value) => before.has(value));
      assert.deepEqual(shared, []);
      assert.equal(second.invoices.get(invoice.id)!.lines.length, lineCount);
      assert.deepEqual(second.accounts.get(1)!.roles, ['clinic_admin']);
      assert.equal((await signIn(h.app, 'admin')).user.id, 1);
      assert.equal(second.media.get('/media/clinics/1/logo-light.svg')!.bytes.toString(), logoText);
    });
  }
});

describe('reset on a given clock', () => {
  it("pins the clinic clock first and lays the appointments and visits around that day", async () => {
    assert.equal((await control('POST', '/reset', { now: '2030-07-01T21:30:00Z', time_zone: 'Asia/Riyadh' })).statusCode, 204);
    const clock = (await control('POST', '/clock', { time_zone: 'Asia/Riyadh' })).json();
    assert.deepEqual([clock.now, clock.pinned, clock.today], ['2030-07-01T21:30:00.000Z', true, '2030-07-02']);
    const { appointments, visits } = h.context.store.data;
    assert.ok([...appointments.values()].filter((appointment) => appointment.date === '2030-07-02').length >= 25);
    assert.ok([...visits.values()].every((visit) => visit.checked_in_at <= '2030-07-01T21:30:00.000Z'));
    assert.ok([...visits.values()].some((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2030-07-01T2')));

    // Without a clock, real time again.
    assert.equal((await control('POST', '/reset')).statusCode, 204);
    assert.equal((await control('POST', '/clock', { time_zone: 'Africa/Dakar' })).json().pinned, false);
  });

  for (const payload of [{ now: 'tomorrow' }, { time_zone: 'Mars/Olympus' }]) {
    it(`refuses ${JSON.stringify(payload)} and keeps the data`, async () => {
      const before = h.context.store.data;
      const response = await control('POST', '/reset', payload);
      assert.equal(response.statusCode, 400, response.body);
      assert.equal(h.context.store.data, before);
    });
  }
});

describe('resets on pinned clocks, one after another', () => {
  // The same instant on two clocks is two different clinic days.
  const clocks = [
    { now: '2026-03-11T21:30:00Z' },
    { now: '2026-03-11T21:30:00Z', time_zone: 'Asia/Riyadh' },
    { now: '2030-07-01T08:00:00Z' },
  ];

  /** What seeding afresh lays around the clock the last reset pinned (the demo password's hash included: it is drawn once). */
  function freshSeed(): SeedData {
    return seed(PASSWORD);
  }

  it('each gives the very data a fresh seeding gives at its clock, whatever was changed before', async () => {
    const fresh = new Map<string, SeedData>();
    // Three times round: from the second on, each clock's data are copied from what the first kept.
    for (const round of [1, 2, 3]) {
      for (const clock of clocks) {
        const name = `${clock.now} ${clock.time_zone ?? ''} (round ${round})`;
        assert.equal((await control('POST', '/reset', clock)).statusCode, 204);
        const key = JSON.stringify(clock);
        if (!fresh.has(key)) fresh.set(key, freshSeed());
        assert.deepStrictEqual(h.context.store.data, fresh.get(key), name);

        // Changes deep inside the records, through the API and by hand, must not reach what the next reset restores.
        const session = await signIn(h.app, 'doctor');
        const changed = await h.app.inject({ method: 'PATCH', url: `${API}/accounts/me/`, headers: bearer(session.access), payload: { language: 'en' } });
        assert.equal(changed.statusCode, 200, name);
        const invoice = h.context.store.data.invoices.values().next().value!;
        invoice.lines.length = 0;
        h.context.store.data.accounts.get(session.user.id as number)!.roles.push('nurse');
      }
    }
    // The restored data still serve: sign-in checks the kept hash, the logo's bytes are whole.
    assert.equal((await signIn(h.app, 'admin')).user.language, 'fr');
    const logo = await h.app.inject({ method: 'GET', url: '/media/clinics/1/logo-light.svg' });
    assert.match(logo.body, /^<svg|^<\?xml/);
  });
});

describe('password-reset mail', () => {
  it('answers 404 before any mail and 400 without an address', async () => {
    assert.equal((await control('GET', '/password-reset-mail?email=admin@demo.korvel.test')).statusCode, 404);
    assert.equal((await control('GET', '/password-reset-mail')).statusCode, 400);
  });

  it('keeps only the last mail of an address', async () => {
    for (let i = 0; i < 2; i++) {
      await h.app.inject({ method: 'POST', url: `${API}/accounts/password/reset/`, payload: { email: 'admin@demo.korvel.test' } });
    }
    const mail = (await control('GET', '/password-reset-mail?email=admin@demo.korvel.test')).json();
    assert.equal(mail.email, 'admin@demo.korvel.test');
    assert.equal(h.context.store.resetMails.size, 1);
    assert.equal(h.context.store.resetTicket(mail.token)?.accountId, 1);
  });
});

describe('without test controls', () => {
  it('does not answer them', async () => {
    const off = await harness({ testControls: false });
    try {
      for (const path of ['/reset', '/requests']) {
        const response = await off.app.inject({ method: path === '/reset' ? 'POST' : 'GET', url: `/__test__${path}` });
        assert.equal(response.statusCode, 404);
      }
    } finally {
      await off.app.close();
    }
  });
});
