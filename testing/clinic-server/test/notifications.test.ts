import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { apiCaller, harness, standInForTests, succeeded } from './helpers.ts';
import { NOW, wardLookups } from './hospitalization-fixtures.ts';

const h = standInForTests({ now: NOW });
const { call } = h;
const control = (method: 'GET' | 'POST' | 'DELETE', path: string, payload?: object) =>
  h.app.inject({ method, url: `/__test__/${path}`, ...(payload ? { payload } : {}) });
const { data, department, bed, patient } = wardLookups(() => h);
const account = (username: string) => [...data().accounts.values()].find((candidate) => candidate.username === username)!;

interface Row {
  id: number;
  title: string;
  body: string;
  category: string;
  priority: string;
  is_read: boolean;
  link: string;
  archived_at: string | null;
}
const list = async (username: string, query = '', language = 'en'): Promise<{ count: number; results: Row[] }> =>
  succeeded(call(username, 'GET', `/notifications/${query}`, undefined, language));
const unread = async (username: string) => (await succeeded(call(username, 'GET', '/notifications/unread-count/'))).count as number;
/** What the server announced to `username` since the reset. */
const announced = async (username: string): Promise<Row[]> => (await control('GET', `notifications?username=${username}`)).json();

describe('the demo notifications', () => {
  it('gives every active staff account its own, in the language of the request, latest first, leading to records that exist', async () => {
    for (const username of ['admin', 'doctor', 'accountant', 'pharmacist', 'labtech', 'nurse', 'secretary']) {
      const page = await list(username);
      assert.ok(page.count >= 3, username);
      const dates = page.results.map((row) => Date.parse((row as unknown as { created_at: string }).created_at));
      assert.deepEqual(dates, [...dates].sort((a, b) => b - a), username);
      assert.ok(await unread(username) > 0, username);
    }
    const fr = await list('doctor', '', 'fr');
    const en = await list('doctor', '', 'en');
    assert.deepEqual(fr.results.map((row) => row.id), en.results.map((row) => row.id));
    assert.ok(fr.results.some((row) => row.title === 'Résultats à valider'));
    assert.ok(en.results.some((row) => row.title === 'Results awaiting validation'));
    const lab = en.results.find((row) => row.category === 'laboratory')!;
    assert.equal(lab.priority, 'critical');
    const orderId = Number(/^\/laboratory\/orders\/(\d+)$/.exec(lab.link)?.[1]);
    assert.ok(data().labOrders.has(orderId), lab.link);
    const stay = en.results.find((row) => row.category === 'hospitalization')!;
    assert.ok(data().stays.has(Number(/^\/hospitalization\/stays\/(\d+)$/.exec(stay.link)?.[1])), stay.link);
  });

  it('gives patients none: the call is not theirs', async () => {
    assert.equal((await call('patient', 'GET', '/notifications/')).statusCode, 403);
    assert.equal((await call('patient', 'GET', '/notifications/unread-count/')).statusCode, 403);
  });

  it('seeds many more for the administrator on the benchmark switch', async () => {
    const big = await harness({ seedNotifications: 10_000 });
    try {
      const bigCall = apiCaller(() => big.app);
      const page = await succeeded(bigCall('admin', 'GET', '/notifications/'));
      assert.ok(page.count > 10_000 * 0.85, String(page.count));
      const all = await succeeded(bigCall('admin', 'GET', '/notifications/?archived=false&page=300'));
      assert.equal(all.results.length, 20);
      const categories = new Set((await succeeded(bigCall('admin', 'GET', '/notifications/?page=100'))).results.map((row: Row) => row.category));
      assert.ok(categories.size > 3);
    } finally {
      await big.app.close();
    }
  });
});

describe('filters', () => {
  beforeEach(async () => {
    await succeeded(control('POST', 'notifications', { username: 'secretary', count: 30, replace: true }));
    // #10, #20 and #30 archived.
    const archived = (await list('secretary', '?page_size=30')).results.filter((row) => /#(10|20|30)$/.test(row.title));
    for (const row of archived) await succeeded(call('secretary', 'POST', `/notifications/${row.id}/archive/`, {}));
  });

  const cases: { query: string; keep: (row: Row) => boolean; count: number }[] = [
    { query: '?archived=false', keep: (row) => row.archived_at === null, count: 27 },
    { query: '?archived=true', keep: (row) => row.archived_at !== null, count: 3 },
    { query: '?archived=false&unread=true', keep: (row) => row.archived_at === null && !row.is_read, count: 27 },
    { query: '?category=pharmacy', keep: (row) => row.category === 'pharmacy', count: 5 },
    { query: '?archived=false&category=system&search=%2324', keep: (row) => row.title === 'Information #24', count: 1 },
    { query: '?search=arrived%20%2313', keep: (row) => row.title === 'Patient arrived #13', count: 1 },
    { query: '?search=ARRIVÉ', keep: (row) => row.category === 'appointment', count: 5 },
  ];
  for (const { query, keep, count } of cases) {
    it(`keeps only what ${query} asks for`, async () => {
      const page = await list('secretary', query);
      assert.equal(page.count, count);
      assert.ok(page.results.every(keep), JSON.stringify(page.results.slice(0, 3)));
    });
  }

  it('refuses a misspelt filter and a page past the last', async () => {
    for (const query of ['?archived=yes', '?unread=1', '?category=lab']) assert.equal((await call('secretary', 'GET', `/notifications/${query}`)).statusCode, 400, query);
    assert.equal((await call('secretary', 'GET', '/notifications/?page=3')).statusCode, 404);
  });

  it('searches in the language of the request', async () => {
    assert.equal((await list('secretary', '?search=bas', 'fr')).count, 5);
    assert.equal((await list('secretary', '?search=bas', 'en')).count, 0);
  });
});

describe('marking and archiving', () => {
  it('reads one, reads all, archives, and counts what is unread and not archived', async () => {
    await succeeded(control('POST', 'notifications', { username: 'nurse', count: 4, replace: true }));
    // Of four added, none archived and all unread.
    assert.equal(await unread('nurse'), 4);
    const [first, second] = (await list('nurse')).results;
    const read = await succeeded(call('nurse', 'POST', `/notifications/${first!.id}/read/`, {}));
    assert.equal(read.is_read, true);
    assert.equal(await unread('nurse'), 3);
    const archived = await succeeded(call('nurse', 'POST', `/notifications/${second!.id}/archive/`, {}));
    assert.ok(archived.archived_at);
    assert.equal(await unread('nurse'), 2);
    const again = await succeeded(call('nurse', 'POST', `/notifications/${second!.id}/archive/`, {}));
    assert.equal(again.archived_at, archived.archived_at);
    await succeeded(call('nurse', 'POST', '/notifications/read-all/', {}));
    assert.equal(await unread('nurse'), 0);
    assert.equal((await list('nurse', '?unread=true')).count, 0);
  });

  it("answers 404 for another account's notification, as for an unknown one, and changes nothing", async () => {
    const theirs = (await list('doctor')).results.find((row) => !row.is_read)!;
    for (const path of [`/notifications/${theirs.id}/read/`, `/notifications/${theirs.id}/archive/`, '/notifications/999999/read/', '/notifications/x/read/']) {
      assert.equal((await call('secretary', 'POST', path, {})).statusCode, 404, path);
    }
    assert.equal((await call('secretary', 'GET', `/notifications/${theirs.id}/`)).statusCode, 404);
    const kept = data().notifications.find((row) => row.id === theirs.id)!;
    assert.deepEqual([kept.is_read, kept.archived_at], [false, null]);
  });
});

describe('who is told', () => {
  it("tells the appointment's doctor, and no one else, of the patient's arrival", async () => {
    const today = NOW.slice(0, 10);
    const appointment = [...data().appointments.values()].find(
      (candidate) => candidate.date === today && candidate.doctor !== null && candidate.checked_in_at === null && ['scheduled', 'confirmed'].includes(candidate.status),
    )!;
    const doctor = data().doctors.get(appointment.doctor!)!;
    const username = data().accounts.get(doctor.user)!.username;
    await succeeded(call('secretary', 'POST', `/appointments/${appointment.id}/check-in/`, {}));
    const notices = await announced(username);
    assert.deepEqual(notices.map((row) => [row.category, row.link]), [['appointment', '/appointments']]);
    assert.match(notices[0]!.body, new RegExp(appointment.ticket_number));
    assert.deepEqual(await announced('nurse'), []);
    assert.deepEqual(await announced(username === 'doctor' ? 'doctor2' : 'doctor'), []);
  });

  it("tells the stay's doctor and the nurses of an admission, not of a planned stay, without the reason", async () => {
    const stay = await succeeded(
      call('doctor', 'POST', '/hospitalization/admissions/', { patient: patient('Gueye').id, department: department('CARD').id, reason: 'Douleur thoracique', planned_for: null, bed: null }),
    );
    assert.deepEqual(await announced('nurse'), []);
    await succeeded(call('doctor', 'POST', `/hospitalization/admissions/${stay.id}/admit/`, { bed: bed('CARD 10 B').id }));
    for (const username of ['doctor', 'nurse', 'bgomis', 'cndour']) {
      const notices = await announced(username);
      assert.deepEqual(notices.map((row) => [row.category, row.link]), [['hospitalization', `/hospitalization/stays/${stay.id}`]], username);
      assert.doesNotMatch(notices[0]!.body, /thoracique/);
    }
    assert.deepEqual(await announced('secretary'), []);
    assert.equal(account('doctor').roles.includes('doctor'), true);
  });
});

describe('test controls', () => {
  it('adds notifications newest first and refuses a bad count', async () => {
    const answer = await succeeded(control('POST', 'notifications', { username: 'labtech', count: 100, replace: true }));
    assert.equal(answer.unread_count, 100);
    const none = await succeeded(control('POST', 'notifications', { username: 'labtech', count: 0, replace: true }));
    assert.equal(none.unread_count, 0);
    for (const payload of [{ username: 'labtech', count: -1 }, { username: 'labtech', count: 1.5 }, { username: 'labtech', count: 1, is_read: 'yes' }]) {
      assert.equal((await control('POST', 'notifications', payload)).statusCode, 400, JSON.stringify(payload));
    }
    assert.equal((await control('POST', 'notifications', { username: 'nobody', count: 1 })).statusCode, 404);
  });

  it('fails one call once when asked, then answers as usual', async () => {
    const forced = await succeeded(control('POST', 'force-answer', { method: 'GET', path: '/notifications/unread-count/', status: 503, once: true }));
    assert.equal(forced.once, true);
    assert.equal((await call('admin', 'GET', '/notifications/unread-count/')).statusCode, 503);
    assert.equal((await call('admin', 'GET', '/notifications/unread-count/')).statusCode, 200);
    await succeeded(control('POST', 'force-answer', { method: 'GET', path: '/notifications/unread-count/', status: 503 }));
    for (let attempt = 0; attempt < 2; attempt += 1) assert.equal((await call('admin', 'GET', '/notifications/unread-count/')).statusCode, 503);
    assert.equal((await control('POST', 'force-answer', { method: 'GET', path: '/x/', status: 503, once: 'yes' })).statusCode, 400);
  });
});
