import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { Visit } from '../src/model/visits.ts';
import { pinClinicClock } from '../src/shared/clinic-clock.ts';
import { standInForTests, succeeded } from './helpers.ts';

// 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';

const h = standInForTests({ now: NOW });
const { call } = h;

const control = (path: string, payload: object = {}) => h.app.inject({ method: 'POST', url: `/__test__/${path}`, payload });
const data = () => h.context.store.data;
const visits = () => [...data().visits.values()];
const account = (username: string) => [...data().accounts.values()].find((candidate) => candidate.username === username)!;
const patient = (last: string) => [...data().patients.values()].find((candidate) => candidate.last_name === last)!;
/** The current stay of a patient, by last name. */
const stayOf = (last: string) => [...data().stays.values()].find((stay) => stay.patient === patient(last).id && stay.status === 'admitted')!;
const listed = async (query: string, username = 'secretary') => (await succeeded(call(username, 'GET', `/visitors/?page_size=1000&${query}`))).results;
const ids = (rows: { id: number }[]) => rows.map((row) => row.id).sort((a, b) => a - b);

const body = (fields: Record<string, unknown> = {}) => ({
  visitor_name: 'Adja Sy',
  visitor_phone: '',
  visitor_type: 'companion',
  purpose: 'Accompagne sa mère',
  visited_admission: null,
  visited_staff: null,
  visited_free_text: '',
  ...fields,
});

describe('who may do what', () => {
  const open = () => visits().find((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2026-03-11'))!.id;
  const routes: { label: string; method: 'GET' | 'POST' | 'PATCH'; url: () => string; payload?: () => unknown; allowed: string[] }[] = [
    { label: 'list', method: 'GET', url: () => '/visitors/?present=true', allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'targets', method: 'GET', url: () => '/visitors/targets/?search=', allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'check in', method: 'POST', url: () => '/visitors/', payload: () => body(), allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'correct', method: 'PATCH', url: () => `/visitors/${open()}/`, payload: () => body(), allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'check out', method: 'POST', url: () => `/visitors/${open()}/check-out/`, payload: () => ({}), allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'export', method: 'GET', url: () => '/visitors/export/', allowed: ['admin', 'manager'] },
  ];
  for (const route of routes) {
    for (const username of ['admin', 'manager', 'secretary', 'docdesk', 'doctor', 'nurse', 'accountant', 'patient']) {
      const expected = route.allowed.includes(username) || (username === 'manager' && route.allowed.includes('admin'));
      it(`${route.label} is ${expected ? 'open' : 'refused'} to ${username}`, async () => {
        const response = await call(username, route.method, route.url(), route.payload?.());
        if (expected) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('the lists', () => {
  it('lists who is on site, the latest arrival first', async () => {
    const present = await listed('present=true');
    assert.deepEqual(ids(present), ids(visits().filter((visit) => visit.checked_out_at === null)));
    assert.ok(present.every((row: { is_present: boolean }) => row.is_present));
    const times = present.map((row: Visit) => row.checked_in_at);
    assert.deepEqual(times, [...times].sort().reverse());
    // Yesterday evening's visitor is still here.
    assert.ok(present.some((row: Visit) => row.checked_in_at.startsWith('2026-03-10')));
  });

  const filters: { query: string; keeps: (visit: Visit) => boolean }[] = [
    { query: 'present=false', keeps: (visit) => visit.checked_out_at !== null },
    { query: 'visitor_type=supplier', keeps: (visit) => visit.visitor_type === 'supplier' },
    // Case and accents aside, in names and purposes.
    { query: 'search=LEFEVRE', keeps: (visit) => visit.visitor_name === 'Mariama Lefèvre' },
    { query: 'search=livraison%20repas', keeps: (visit) => visit.purpose === 'Livraison des repas' },
    { query: 'search=654%2032', keeps: (visit) => visit.visitor_phone === '+221 77 654 32 10' },
    { query: 'date_from=2026-03-10&date_to=2026-03-10', keeps: (visit) => visit.checked_in_at.startsWith('2026-03-10') },
    { query: 'date_from=2026-03-05', keeps: (visit) => visit.checked_in_at >= '2026-03-05' },
    { query: 'date_to=2026-03-04&visitor_type=contractor', keeps: (visit) => visit.checked_in_at < '2026-03-05' && visit.visitor_type === 'contractor' },
  ];
  for (const { query, keeps } of filters) {
    it(`filters ${query}`, async () => {
      const expected = visits().filter(keeps);
      assert.ok(expected.length > 0, 'the seed has such visits');
      assert.deepEqual(ids(await listed(query)), ids(expected));
    });
  }

  it("takes the dates as the clinic's days, not UTC's", async () => {
    // 01:10 on the 12th in Riyadh is still the 11th by UTC.
    h.context.store.reset({ now: new Date('2026-03-11T22:10:00Z'), timeZone: 'Asia/Riyadh' });
    const late = await succeeded(call('secretary', 'POST', '/visitors/', body()));
    assert.ok(ids(await listed('date_from=2026-03-12&date_to=2026-03-12')).includes(late.id));
    assert.ok(!ids(await listed('date_to=2026-03-11')).includes(late.id));
  });

  for (const query of ['date_from=2026-02-30', 'visitor_type=guest', 'present=maybe']) {
    it(`refuses ${query}`, async () => {
      const response = await call('secretary', 'GET', `/visitors/?${query}`);
      assert.deepEqual([response.statusCode, response.json().field], [400, query.split('=')[0]]);
    });
  }
});

describe('check-in', () => {
  it('records the visit now, on site, with whom it concerns', async () => {
    const staff = account('doctor2');
    const created = await succeeded(call('secretary', 'POST', '/visitors/', body({ visited_staff: staff.id })));
    assert.equal(created.checked_in_at, '2026-03-11T10:30:00.000Z');
    assert.deepEqual([created.checked_out_at, created.is_present, created.auto_closed], [null, true, false]);
    assert.equal(created.visited_display, 'Rama Diagne');
    assert.equal(created.visited_free_text, '');
    const free = await succeeded(call('secretary', 'POST', '/visitors/', body({ visited_free_text: 'Service comptable' })));
    assert.equal(free.visited_display, 'Service comptable');
  });

  it('shows an admitted patient by location alone, in answers and the export', async () => {
    const stay = stayOf('Lefèvre');
    const created = await succeeded(call('secretary', 'POST', '/visitors/', body({ visited_admission: stay.id, visitor_type: 'patient_visit' })));
    assert.equal(created.visited_display, 'Cardiologie — chambre 12, lit A');
    const everything = [JSON.stringify(await listed('')), (await call('admin', 'GET', '/visitors/export/')).body].join('\n');
    // The visitor may share the surname; the patient's own name and number never show.
    const { first_name, last_name, patient_number } = patient('Lefèvre');
    for (const secret of [`${first_name} ${last_name}`, first_name, patient_number]) assert.ok(!everything.includes(secret), `${secret} leaked`);
  });

  const refusals: { label: string; fields: () => Record<string, unknown>; field: string | null; code: string }[] = [
    { label: 'a blank name', fields: () => ({ visitor_name: '   ' }), field: 'visitor_name', code: 'required' },
    { label: 'a blank purpose', fields: () => ({ purpose: '\t ' }), field: 'purpose', code: 'required' },
    { label: 'a name over 150 characters', fields: () => ({ visitor_name: 'N'.repeat(151) }), field: 'visitor_name', code: 'max_length' },
    { label: 'a phone over 32 characters', fields: () => ({ visitor_phone: '7'.repeat(33) }), field: 'visitor_phone', code: 'max_length' },
    { label: 'a purpose over 255 characters', fields: () => ({ purpose: 'p'.repeat(256) }), field: 'purpose', code: 'max_length' },
    { label: 'a free text over 150 characters', fields: () => ({ visited_free_text: 't'.repeat(151) }), field: 'visited_free_text', code: 'max_length' },
    { label: 'an unknown type', fields: () => ({ visitor_type: 'guest' }), field: 'visitor_type', code: 'invalid_choice' },
    { label: 'a staff member and a free text', fields: () => ({ visited_staff: account('doctor').id, visited_free_text: 'Cardiologie' }), field: null, code: 'one_visited_only' },
    { label: 'a patient and a staff member', fields: () => ({ visited_admission: stayOf('Lefèvre').id, visited_staff: account('doctor').id }), field: null, code: 'one_visited_only' },
    { label: 'an unknown stay', fields: () => ({ visited_admission: 999 }), field: 'visited_admission', code: 'unknown_visit_target' },
    {
      label: 'a stay that has ended',
      fields: () => ({ visited_admission: [...data().stays.values()].find((stay) => stay.status === 'discharged')!.id }),
      field: 'visited_admission',
      code: 'unknown_visit_target',
    },
    { label: "a patient's portal account as staff", fields: () => ({ visited_staff: account('patient').id }), field: 'visited_staff', code: 'unknown_visit_target' },
  ];
  for (const { label, fields, field, code } of refusals) {
    it(`refuses ${label}`, async () => {
      const before = visits().length;
      const response = await call('secretary', 'POST', '/visitors/', body(fields()));
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().field, response.json().code], [field, code]);
      assert.equal(visits().length, before);
    });
  }

  it('words refusals in the request language', async () => {
    const blank = body({ visitor_name: ' ' });
    assert.equal((await call('secretary', 'POST', '/visitors/', blank, 'fr')).json().message, 'Ce champ est obligatoire.');
    const both = body({ visited_staff: account('doctor').id, visited_free_text: 'x' });
    assert.match((await call('secretary', 'POST', '/visitors/', both, 'fr')).json().message, /^Indiquez une seule personne visitée/);
  });
});

describe('the person search', () => {
  const targets = async (search: string) => succeeded(call('secretary', 'GET', `/visitors/targets/?search=${encodeURIComponent(search)}`));

  const cases: { search: string; admissions: string[]; staff: string[] }[] = [
    // Found by the patient's name or number, answered by location only.
    { search: 'lefevre', admissions: ['Cardiologie — chambre 12, lit A'], staff: [] },
    { search: 'PAT-2026-00026', admissions: ['Médecine générale — chambre 7, lit B'], staff: [] },
    { search: 'pediatrie', admissions: ['Pédiatrie — chambre 1, lit 1', 'Pédiatrie — chambre 3, lit 2'], staff: [] },
    { search: 'diagne', admissions: [], staff: ['Rama Diagne'] },
    // A patient whose stay has ended is nobody's target.
    { search: 'faye', admissions: [], staff: [] },
  ];
  for (const { search, admissions, staff } of cases) {
    it(`finds ${search}`, async () => {
      const found = await targets(search);
      assert.deepEqual(found.admissions.map((row: { label: string }) => row.label), admissions);
      assert.deepEqual(found.staff.map((row: { label: string }) => row.label), staff);
    });
  }

  it('never names an admitted patient', async () => {
    const answers = JSON.stringify([await targets(''), await targets('a'), await targets('lefevre'), await targets('PAT-2026')]);
    const staffNames = [...data().accounts.values()].map((staff) => `${staff.first_name} ${staff.last_name}`);
    for (const stay of data().stays.values()) {
      // Surnames alone may be a colleague's too, and so may a first name.
      const { first_name, last_name, patient_number } = data().patients.get(stay.patient)!;
      const secrets = [`${first_name} ${last_name}`, patient_number, ...(staffNames.some((name) => name.includes(first_name)) ? [] : [first_name])];
      for (const secret of secrets) assert.ok(!answers.includes(secret), `${secret} leaked`);
    }
  });
});

describe('correction and check-out', () => {
  const todays = () => visits().find((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2026-03-11'))!;
  const yesterdays = () => visits().find((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2026-03-10'))!;

  it('corrects a visit on the day it began, a named person replacing the free text', async () => {
    const visit = todays();
    const staff = account('nurse');
    const corrected = await succeeded(call('secretary', 'PATCH', `/visitors/${visit.id}/`, { visitor_name: 'Ibou Ndiaye Jr', visited_staff: staff.id }));
    assert.equal(corrected.visitor_name, 'Ibou Ndiaye Jr');
    assert.equal(corrected.purpose, visit.purpose);
    assert.deepEqual([corrected.visited_staff, corrected.visited_admission, corrected.visited_free_text, corrected.visited_display], [staff.id, null, '', 'Khady Diop']);
    assert.equal(corrected.checked_in_at, visit.checked_in_at);
  });

  it("refuses a correction of yesterday's visit, which can still check out", async () => {
    const visit = yesterdays();
    const response = await call('secretary', 'PATCH', `/visitors/${visit.id}/`, body());
    assert.deepEqual([response.statusCode, response.json().code], [400, 'visit_not_today']);
    assert.equal((await succeeded(call('secretary', 'POST', `/visitors/${visit.id}/check-out/`, {}))).is_present, false);
  });

  const midnight: { label: string; now: string; status: number }[] = [
    { label: 'one minute before the clinic midnight', now: '2026-03-11T20:59:00Z', status: 200 },
    { label: 'at the clinic midnight', now: '2026-03-11T21:00:00Z', status: 400 },
  ];
  for (const { label, now, status } of midnight) {
    it(`${status === 200 ? 'allows' : 'refuses'} a correction ${label} in a UTC+3 clinic`, async () => {
      // Began at 00:10 on the 11th in Riyadh: 21:10 on the 10th by UTC.
      h.context.store.reset({ now: new Date('2026-03-10T21:10:00Z'), timeZone: 'Asia/Riyadh' });
      const visit = await succeeded(call('secretary', 'POST', '/visitors/', body()));
      pinClinicClock(new Date(now));
      assert.equal((await call('secretary', 'PATCH', `/visitors/${visit.id}/`, body({ purpose: 'Corrigé' }))).statusCode, status);
    });
  }

  it('checks a visitor out once', async () => {
    const visit = todays();
    pinClinicClock(new Date('2026-03-11T11:05:00Z'));
    const out = await succeeded(call('secretary', 'POST', `/visitors/${visit.id}/check-out/`, {}));
    assert.deepEqual([out.checked_out_at, out.is_present, out.auto_closed], ['2026-03-11T11:05:00.000Z', false, false]);
    pinClinicClock(new Date('2026-03-11T11:06:00Z'));
    const again = await call('secretary', 'POST', `/visitors/${visit.id}/check-out/`, {});
    assert.deepEqual([again.statusCode, again.json().code], [400, 'already_checked_out']);
    assert.equal(visit.checked_out_at, '2026-03-11T11:05:00.000Z');
  });
});

describe('the end-of-day closing', () => {
  it("closes the visits left open on earlier days at their day's end, marked as such", async () => {
    const yesterday = visits().find((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2026-03-10'))!;
    const today = visits().filter((visit) => visit.checked_out_at === null && visit.checked_in_at.startsWith('2026-03-11'));
    assert.deepEqual((await control('close-day')).json(), { closed: 1 });
    assert.deepEqual([yesterday.checked_out_at, yesterday.auto_closed], ['2026-03-10T23:59:59.000Z', true]);
    assert.ok(today.length > 0 && today.every((visit) => visit.checked_out_at === null && !visit.auto_closed));
    assert.deepEqual((await control('close-day')).json(), { closed: 0 });
    const row = (await listed('present=false')).find((visit: Visit) => visit.id === yesterday.id);
    assert.deepEqual([row.is_present, row.auto_closed], [false, true]);
  });

  it("ends a day at the clinic's midnight, not UTC's", async () => {
    // 23:30 on the 11th in Riyadh, 20:30 by UTC.
    h.context.store.reset({ now: new Date('2026-03-11T20:30:00Z'), timeZone: 'Asia/Riyadh' });
    const late = await succeeded(call('secretary', 'POST', '/visitors/', body()));
    pinClinicClock(new Date('2026-03-11T21:30:00Z'));
    await control('close-day');
    assert.equal(data().visits.get(late.id)!.checked_out_at, '2026-03-11T20:59:59.000Z');
  });

  it('seeds visits already closed by earlier runs', async () => {
    const closed = await listed('present=false');
    assert.ok(closed.some((visit: Visit) => visit.auto_closed && visit.checked_out_at!.endsWith('T23:59:59.000Z')));
  });
});

describe('the export', () => {
  it('writes the filtered history with the person visited', async () => {
    const response = await call('admin', 'GET', '/visitors/export/?visitor_type=contractor&page=3');
    assert.equal(response.statusCode, 200, response.body);
    const lines = response.body.replace(/^\uFEFF/, '').trimEnd().split('\r\n');
    assert.equal(lines[0], 'visitor_name,visitor_phone,visitor_type,purpose,visited,checked_in_at,checked_out_at,auto_closed');
    assert.equal(lines.length - 1, visits().filter((visit) => visit.visitor_type === 'contractor').length);
    assert.ok(lines.slice(1).every((line) => line.split(',')[2] === 'contractor'));
    assert.ok(lines.some((line) => line.startsWith('Alassane Diouf,') && line.includes(',Aïssatou Diallo,')));
  });
});
