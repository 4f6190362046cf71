import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { auditedCall } from '../src/audit/audit.ts';
import { API, apiCaller, PASSWORD, standInForTests, succeeded } from './helpers.ts';

// The clinic's day pinned, so the seeded history and the bounds below fall the same on every run.
const h = standInForTests({ now: '2026-03-11T10:30:00Z' });
const { call } = h;
const journal = async (query = '') => succeeded(call('admin', 'GET', `/audit-log/${query}`));
type Entry = { id: number; created_at: string; user_display: string; action: string; model_name: string; object_id: number | string };

describe('the journal', () => {
  it('holds months of history, newest first, each entry with its six fields', async () => {
    const page = await journal('?page_size=1000');
    assert.ok(page.count > 1000);
    const entries: Entry[] = page.results;
    assert.deepEqual(Object.keys(entries[0]!).sort(), ['action', 'created_at', 'id', 'model_name', 'object_id', 'user_display']);
    for (let index = 1; index < entries.length; index++) assert.ok(entries[index - 1]!.created_at >= entries[index]!.created_at);
    const oldest = (await journal(`?page=${Math.ceil(page.count / 20)}`)).results.at(-1) as Entry;
    assert.ok(oldest.created_at < '2025-12-01');
    // Every kind of action, the rare ones (failed sign-ins, emergency accesses) included.
    assert.equal(new Set(h.context.store.data.auditEntries.map((entry) => entry.action)).size, 12);
  });

  it('writes the stand-in’s own actions as they happen', async () => {
    // Its own sessions, so that each first call signs in here.
    const call = apiCaller(() => h.app);
    const since = h.context.store.data.auditEntries.length;
    await call('admin', 'GET', '/patients/');
    await h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email: 'nurse@demo.korvel.test', password: 'wrong-password' } });
    await h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email: 'nobody@demo.korvel.test', password: PASSWORD } });
    const created = await succeeded(call('admin', 'POST', '/departments/', { name: 'Urgences', code: 'URG', department_type: 'medical', description: '' }));
    await succeeded(call('admin', 'POST', `/departments/${created.id}/archive/`, {}));
    await succeeded(call('admin', 'POST', '/accounts/staff/6/role/', { roles: ['nurse', 'secretary'] }));
    assert.equal((await call('admin', 'GET', '/patients/export/')).statusCode, 200);
    assert.equal((await call('admin', 'GET', '/billing/1/pdf/')).statusCode, 200);
    await succeeded(call('doctor', 'POST', '/patients/emergency-access/', { patient_number: 'PAT-2026-00038', reason: 'Malaise en salle d’attente' }));
    // Refused calls write nothing.
    await call('secretary', 'POST', '/departments/', { name: 'X', code: 'X', department_type: 'medical' });
    const written = h.context.store.data.auditEntries.slice(since).map(({ user_display, action, model_name, object_id }) => [user_display, action, model_name, object_id]);
    const patient = [...h.context.store.data.patients.values()].find((candidate) => candidate.patient_number === 'PAT-2026-00038')!;
    assert.deepEqual(written, [
      ['Aïssatou Diallo', 'login', 'User', 1],
      ['Khady Diop', 'login_failed', 'User', 6],
      ['Aïssatou Diallo', 'create', 'Department', created.id],
      ['Aïssatou Diallo', 'archive', 'Department', created.id],
      ['Aïssatou Diallo', 'permission_change', 'User', 6],
      ['Aïssatou Diallo', 'export', 'Patient', ''],
      ['Aïssatou Diallo', 'print', 'Invoice', 1],
      ['Mamadou Ndiaye', 'login', 'User', 2],
      ['Mamadou Ndiaye', 'emergency_access', 'Patient', patient.id],
      ['Moussa Ba', 'login', 'User', 7],
    ]);
  });

  it('is the clinic’s own: another clinic’s entries never show', async () => {
    const entries = h.context.store.data.auditEntries;
    const before = (await journal()).count;
    entries[entries.length - 1]!.clinic = 2;
    assert.equal((await journal()).count, before - 1);
  });
});

describe('filters', () => {
  const all = async (query: string): Promise<Entry[]> => (await journal(`${query}&page_size=1000`)).results;

  it('filters by action', async () => {
    const entries = await all('?action=permission_change');
    assert.ok(entries.length > 0);
    assert.ok(entries.every((entry) => entry.action === 'permission_change'));
  });

  const searches = [
    { search: 'Diallo', matches: (entry: Entry) => entry.user_display.includes('Diallo') },
    // A model's label, in either language, finds it as its name does.
    { search: 'facture', matches: (entry: Entry) => entry.model_name === 'Invoice' },
    { search: 'invoice', matches: (entry: Entry) => entry.model_name === 'Invoice' },
    { search: 'cisse user', matches: (entry: Entry) => entry.user_display === 'Awa Cissé' && entry.model_name === 'User' },
  ];
  for (const { search, matches } of searches) {
    it(`searches "${search}"`, async () => {
      const entries = await all(`?search=${encodeURIComponent(search)}`);
      assert.ok(entries.length > 0);
      assert.ok(entries.every(matches), JSON.stringify(entries.find((entry) => !matches(entry))));
    });
  }

  it('finds an id', async () => {
    const entries = await all('?search=37');
    assert.ok(entries.some((entry) => entry.object_id === 37));
  });

  it('includes the whole day of a bare "to" date, and the start of the "from" one, in the clinic’s zone', async () => {
    const dayOf = (entry: Entry) => entry.created_at.slice(0, 10);
    const entries = await all('?created_at__gte=2026-02-10&created_at__lte=2026-02-10');
    assert.ok(entries.length > 3);
    assert.ok(entries.every((entry) => dayOf(entry) === '2026-02-10'));
    assert.ok(entries.some((entry) => entry.created_at > '2026-02-10T17:00:00Z'));
    const onward = await all('?created_at__gte=2026-03-10');
    assert.deepEqual(new Set(onward.map(dayOf)), new Set(['2026-03-10']));
  });

  const bad = ['?created_at__gte=2026-02-30', '?created_at__lte=yesterday', '?action=delete'];
  for (const query of bad) {
    it(`refuses ${query} with 400`, async () => {
      assert.equal((await call('admin', 'GET', `/audit-log/${query}`)).statusCode, 400);
    });
  }
});

describe('what a call writes', () => {
  const cases: [method: string, route: string, expected: ReturnType<typeof auditedCall>][] = [
    ['POST', '/patients/', { action: 'create', model: 'Patient', id: 'answer' }],
    ['PUT', '/patients/:id/', { action: 'update', model: 'Patient', id: { param: 'id' } }],
    ['DELETE', '/doctors/:id/', { action: 'update', model: 'Doctor', id: { param: 'id' } }],
    ['POST', '/billing/:id/cancel/', { action: 'cancel', model: 'Invoice', id: { param: 'id' } }],
    ['POST', '/accounts/staff/:id/role/', { action: 'permission_change', model: 'User', id: { param: 'id' } }],
    ['POST', '/accounts/me/photo/', { action: 'update', model: 'User', id: 'self' }],
    ['GET', '/appointments/:id/slip-pdf/', { action: 'print', model: 'Appointment', id: { param: 'id' } }],
    ['GET', '/visitors/export/', { action: 'export', model: 'VisitLog', id: 'none' }],
    ['POST', '/hospitalization/admissions/:admission/vitals/', { action: 'create', model: 'VitalSign', id: 'answer' }],
    ['POST', '/hospitalization/admissions/:id/discharge/', { action: 'update', model: 'Admission', id: { param: 'id' } }],
    ['GET', '/patients/:id/', null],
    ['GET', '/audit-log/', null],
    ['POST', '/patients/emergency-access/', null],
  ];
  for (const [method, route, expected] of cases) {
    it(`${method} ${route}`, () => assert.deepEqual(auditedCall(method, route), expected));
  }
});
