import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { LightMyRequestResponse } from 'fastify';
import type { Appointment } from '../src/model/appointments.ts';
import { pinClinicClock } from '../src/shared/clinic-clock.ts';
import { code128Bars, QUIET_ZONE } from '../src/shared/pdf/code128.ts';
import { harness, standInForTests, succeeded } from './helpers.ts';
import { pdfOperators, pdfText } from './pdf-text.ts';

// A Wednesday, 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';
const TODAY = '2026-03-11';

const h = standInForTests({ now: NOW });
const { call } = h;

type Row = ReturnType<typeof JSON.parse>;

/** Every row of a list, across its pages. */
async function all(username: string, query: string): Promise<Row[]> {
  const rows: Row[] = [];
  for (let page = 1; ; page++) {
    const answer = await succeeded(call(username, 'GET', `/appointments/?${query}&page=${page}&page_size=1000`));
    rows.push(...answer.results);
    if (answer.next === null) return rows;
  }
}

const data = () => h.context.store.data;
const appointments = () => [...data().appointments.values()];
const patientByName = (last: string) => [...data().patients.values()].find((patient) => patient.last_name === last)!;
const patientId = (last: string) => patientByName(last).id;
const doctorId = (username: string) => [...data().accounts.values()].find((account) => account.username === username)!.doctor_id!;
const CARD = 1;
const MG = 3;
const PED = 2;

/** A seeded appointment of today matching `match`. */
function seeded(match: (appointment: Appointment) => boolean): Appointment {
  const found = appointments().find((appointment) => appointment.date === TODAY && match(appointment));
  assert.ok(found, 'a seeded appointment fits');
  return found;
}
const openOf = (appointment: Appointment) => !['completed', 'cancelled', 'no_show'].includes(appointment.status);
const waitingInCardiology = () => seeded((a) => a.doctor === null && a.department === CARD && a.checked_in_at === null && openOf(a));

// Jean-Baptiste Mendy is one of the demo doctor's patients.
const booking = (fields: Record<string, unknown> = {}) => ({
  patient: patientId('Mendy'),
  doctor: doctorId('doctor'),
  department: CARD,
  reason: 'Douleur thoracique',
  date: '2026-03-20',
  time: '09:40',
  ...fields,
});

describe('who may do what', () => {
  const today = () => seeded((a) => a.doctor === doctorId('doctor') && a.checked_in_at === null && openOf(a)).id;
  const arrived = () => seeded((a) => a.doctor === doctorId('doctor') && a.queue_number !== null).id;
  const routes: { label: string; method: 'GET' | 'POST' | 'PUT' | 'PATCH'; url: () => string; payload?: () => unknown; allowed: string[] }[] = [
    // A patient's list and booking are his or her own (see the portal's tests).
    { label: 'list', method: 'GET', url: () => '/appointments/?period=upcoming', allowed: ['admin', 'secretary', 'docdesk', 'doctor', 'nurse', 'accountant', 'patient'] },
    { label: 'export', method: 'GET', url: () => '/appointments/export/', allowed: ['admin', 'secretary', 'docdesk', 'doctor', 'nurse', 'accountant'] },
    { label: 'book', method: 'POST', url: () => '/appointments/', payload: () => booking(), allowed: ['admin', 'secretary', 'docdesk', 'doctor', 'patient'] },
    {
      label: 'walk in',
      method: 'POST',
      url: () => '/appointments/walk-in/',
      payload: () => ({ patient: patientId('Dubois'), doctor: null, department: CARD, reason: '' }),
      allowed: ['admin', 'secretary', 'docdesk'],
    },
    { label: 'edit', method: 'PUT', url: () => `/appointments/${today()}/`, payload: () => booking({ date: TODAY, time: '18:00' }), allowed: ['admin', 'secretary', 'docdesk', 'doctor'] },
    { label: 'change the status', method: 'PATCH', url: () => `/appointments/${today()}/`, payload: () => ({ status: 'cancelled' }), allowed: ['admin', 'secretary', 'docdesk', 'doctor'] },
    { label: 'check in', method: 'POST', url: () => `/appointments/${today()}/check-in/`, payload: () => ({}), allowed: ['admin', 'secretary', 'docdesk', 'doctor'] },
    { label: 'assign', method: 'POST', url: () => `/appointments/${waitingInCardiology().id}/assign/`, payload: () => ({ doctor: doctorId('mdiouf') }), allowed: ['admin', 'secretary', 'docdesk'] },
    { label: 'take', method: 'POST', url: () => `/appointments/${waitingInCardiology().id}/take/`, payload: () => ({}), allowed: ['doctor'] },
    { label: 'slip', method: 'GET', url: () => `/appointments/${today()}/slip-pdf/`, allowed: ['admin', 'secretary', 'docdesk', 'doctor'] },
    { label: 'ticket', method: 'GET', url: () => `/appointments/${arrived()}/ticket-pdf/`, allowed: ['admin', 'secretary', 'docdesk', 'doctor', 'nurse', 'accountant'] },
  ];
  for (const route of routes) {
    for (const username of ['admin', 'secretary', 'docdesk', 'doctor', 'nurse', 'accountant', 'patient']) {
      const expected = route.allowed.includes(username);
      it(`${route.label} is ${expected ? 'open' : 'refused'} to ${username}`, async () => {
        const response = await call(username, route.method, route.url(), route.payload?.());
        if (expected) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('the list', () => {
  const key = (row: Row) => `${row.date} ${row.time}`;

  it('splits on the clinic day: upcoming from today, nearest first; past before today, latest first', async () => {
    const upcoming = await all('secretary', 'period=upcoming');
    const past = await all('secretary', 'period=past');
    assert.equal(upcoming.length + past.length, appointments().length);
    assert.equal(upcoming[0].date, TODAY);
    assert.ok(upcoming.every((row) => row.date >= TODAY));
    assert.ok(past.every((row) => row.date < TODAY));
    assert.deepEqual(upcoming.map(key), upcoming.map(key).sort());
    assert.deepEqual(past.map(key), past.map(key).sort().reverse());
    // Without a period the list is the upcoming one.
    assert.deepEqual((await succeeded(call('secretary', 'GET', '/appointments/'))).results, upcoming.slice(0, 20));
  });

  it("takes today in the clinic's zone, not UTC's", async () => {
    // 00:30 on the 12th in Riyadh, still the 11th by UTC.
    h.context.store.reset({ now: new Date('2026-03-11T21:30:00Z'), timeZone: 'Asia/Riyadh' });
    const upcoming = await all('secretary', 'period=upcoming');
    assert.equal(upcoming[0].date, '2026-03-12');
    assert.ok((await all('secretary', 'period=past')).some((row) => row.date === '2026-03-11'));
  });

  it('shows a doctor only his or her own appointments and those waiting in his or her department', async () => {
    for (const [username, department] of [['doctor', CARD], ['doctor2', PED]] as const) {
      const rows = [...(await all(username, 'period=upcoming')), ...(await all(username, 'period=past'))];
      const own = doctorId(username);
      const expected = appointments().filter((a) => a.doctor === own || (a.doctor === null && a.department === department));
      assert.deepEqual(rows.map((row) => row.id).sort((a, b) => a - b), expected.map((a) => a.id).sort((a, b) => a - b));
    }
    // A doctor who also keeps the desk sees everything.
    assert.equal((await all('docdesk', 'period=upcoming')).length, (await all('secretary', 'period=upcoming')).length);
  });

  const filters: { query: string; keeps: (a: Appointment) => boolean }[] = [
    { query: 'status=pending', keeps: (a) => a.status === 'pending' },
    { query: 'checked_in=true', keeps: (a) => a.checked_in_at !== null },
    { query: 'checked_in=false', keeps: (a) => a.checked_in_at === null },
    { query: 'assigned=false', keeps: (a) => a.doctor === null },
    { query: 'status=confirmed&assigned=false&checked_in=true', keeps: (a) => a.status === 'confirmed' && a.doctor === null && a.checked_in_at !== null },
    // The number as typed at the desk: part of it, any case.
    { query: 'patient_number=pat-2026-0003', keeps: (a) => data().patients.get(a.patient)!.patient_number.startsWith('PAT-2026-0003') },
    { query: 'patient_number=%20PAT-2025-00001%20', keeps: (a) => a.patient === 1 },
  ];
  for (const { query, keeps } of filters) {
    it(`filters ${query}`, async () => {
      const rows = await all('secretary', `period=upcoming&${query}`);
      const expected = appointments().filter((a) => a.date >= TODAY && keeps(a));
      assert.ok(expected.length > 0, 'the seed has such appointments');
      assert.deepEqual(rows.map((row) => row.id).sort((a, b) => a - b), expected.map((a) => a.id).sort((a, b) => a - b));
    });
  }

  for (const query of ['period=soon', 'status=done', 'checked_in=yes']) {
    it(`refuses ${query}`, async () => {
      const response = await call('secretary', 'GET', `/appointments/?${query}`);
      assert.equal(response.statusCode, 400, response.body);
      assert.equal(response.json().field, query.split('=')[0]);
    });
  }

  it('answers the fields the pages read, times with seconds, display texts in the request language', async () => {
    const waiting = waitingInCardiology();
    const fr = await succeeded(call('secretary', 'GET', `/appointments/${waiting.id}/`, undefined, 'fr'));
    assert.deepEqual(Object.keys(fr).sort(), [
      'checked_in_at', 'date', 'department', 'department_display', 'doctor', 'doctor_display', 'id', 'patient',
      'patient_display', 'queue_number', 'reason', 'status', 'ticket_number', 'time',
    ]);
    assert.match(fr.time, /^\d\d:\d\d:\d\d$/);
    assert.equal(fr.doctor, null);
    assert.equal(fr.department_display, 'Cardiologie');
    assert.equal(fr.doctor_display, 'Cardiologie — à attribuer');
    const en = await succeeded(call('secretary', 'GET', `/appointments/${waiting.id}/`));
    assert.equal(en.doctor_display, 'Cardiologie — unassigned');
    const mine = await succeeded(call('secretary', 'GET', `/appointments/${seeded((a) => a.doctor === doctorId('doctor')).id}/`));
    assert.equal(mine.doctor_display, 'Dr Mamadou Ndiaye');
    for (const row of await all('secretary', 'period=upcoming')) assert.match(row.time, /^\d\d:\d\d:\d\d$/);
  });
});

describe('booking and editing', () => {
  it('books a pending appointment with a ticket number and no queue number', async () => {
    const created = await succeeded(call('secretary', 'POST', '/appointments/', booking()));
    assert.equal(created.status, 'pending');
    assert.equal(created.time, '09:40:00');
    assert.equal(created.checked_in_at, null);
    assert.equal(created.queue_number, null);
    assert.match(created.ticket_number, /^RDV-\d{6}$/);
    assert.deepEqual(await succeeded(call('secretary', 'GET', `/appointments/${created.id}/`)), created);
  });

  it('books with a department alone, for the first of its doctors to take', async () => {
    const created = await succeeded(call('secretary', 'POST', '/appointments/', booking({ doctor: null })));
    assert.equal(created.doctor, null);
    assert.equal(created.department, CARD);
  });

  const busy = () => seeded((a) => a.doctor === doctorId('doctor') && a.status === 'pending' && a.time > '11:00');
  const refusals: { label: string; body: () => Record<string, unknown>; field: string; code: string }[] = [
    { label: 'no patient', body: () => booking({ patient: null }), field: 'patient', code: 'required' },
    { label: 'an unknown patient', body: () => booking({ patient: 9999 }), field: 'patient', code: 'invalid_choice' },
    { label: 'neither doctor nor department', body: () => booking({ doctor: null, department: null }), field: 'doctor', code: 'doctor_or_department_required' },
    { label: 'an inactive department', body: () => booking({ department: 4 }), field: 'department', code: 'invalid_choice' },
    { label: 'an inactive doctor', body: () => booking({ doctor: doctorId('akebe') }), field: 'doctor', code: 'invalid_choice' },
    { label: 'a day before today', body: () => booking({ date: '2026-03-10' }), field: 'date', code: 'date_in_past' },
    { label: 'no such day', body: () => booking({ date: '2026-02-30' }), field: 'date', code: 'invalid_date' },
    { label: 'no time', body: () => booking({ time: '' }), field: 'time', code: 'required' },
    { label: 'a time without its leading zero', body: () => booking({ time: '9:40' }), field: 'time', code: 'invalid_time' },
    { label: 'a reason over 255 characters', body: () => booking({ reason: 'x'.repeat(256) }), field: 'reason', code: 'max_length' },
    {
      label: 'the doctor already booked then',
      body: () => booking({ date: TODAY, time: busy().time.slice(0, 5) }),
      field: 'time',
      code: 'doctor_busy',
    },
    {
      label: 'the patient already booked then, with another doctor',
      body: () => booking({ patient: busy().patient, doctor: doctorId('ygaye'), department: null, date: TODAY, time: busy().time.slice(0, 5) }),
      field: 'time',
      code: 'patient_busy',
    },
  ];
  for (const { label, body, field, code } of refusals) {
    it(`refuses ${label} with 400 on ${field}`, async () => {
      const before = appointments().length;
      const response = await call('secretary', 'POST', '/appointments/', body());
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().field, response.json().code], [field, code]);
      assert.equal(appointments().length, before);
    });
  }

  it('words refusals in the request language', async () => {
    const body = booking({ doctor: null, department: null });
    assert.equal((await call('secretary', 'POST', '/appointments/', body, 'fr')).json().message, 'Choisissez un médecin ou un département.');
    assert.equal((await call('secretary', 'POST', '/appointments/', body, 'en')).json().message, 'Choose a doctor or a department.');
  });

  it('lets a cancelled or missed appointment free its time', async () => {
    const cancelled = seeded((a) => a.status === 'cancelled' && a.doctor !== null);
    const created = await call('secretary', 'POST', '/appointments/', booking({ patient: cancelled.patient, doctor: cancelled.doctor, date: TODAY, time: cancelled.time }));
    assert.equal(created.statusCode, 201, created.body);
  });

  it('saves an overdue appointment on its own day, but moves none to another past day', async () => {
    const overdue = appointments().find((a) => a.date < TODAY && a.status === 'pending')!;
    const body = { patient: overdue.patient, doctor: overdue.doctor, department: overdue.department, reason: 'Reporté', date: overdue.date, time: overdue.time.slice(0, 5) };
    assert.equal((await succeeded(call('secretary', 'PUT', `/appointments/${overdue.id}/`, body))).reason, 'Reporté');
    const moved = await call('secretary', 'PUT', `/appointments/${overdue.id}/`, { ...body, date: '2026-03-01' });
    assert.deepEqual([moved.statusCode, moved.json().field, moved.json().code], [400, 'date', 'date_in_past']);
    assert.equal((await succeeded(call('secretary', 'PUT', `/appointments/${overdue.id}/`, { ...body, date: TODAY, time: '18:45' }))).date, TODAY);
  });

  it('refuses to edit an appointment that is over', async () => {
    const done = seeded((a) => a.status === 'completed');
    const response = await call('secretary', 'PUT', `/appointments/${done.id}/`, booking({ patient: done.patient }));
    assert.deepEqual([response.statusCode, response.json().code], [400, 'appointment_closed']);
  });

  it('lets a doctor without a desk role edit his or her appointments, not those waiting in the department', async () => {
    // Booked by the desk for a patient the doctor does not otherwise treat.
    const own = seeded((a) => a.doctor === doctorId('doctor') && openOf(a) && !data().patients.get(a.patient)!.doctors.includes(doctorId('doctor')));
    const body = { patient: own.patient, doctor: own.doctor, department: own.department, reason: 'Contrôle', date: own.date, time: '18:15' };
    assert.equal((await succeeded(call('doctor', 'PUT', `/appointments/${own.id}/`, body))).time, '18:15:00');
    const stranger = await call('doctor', 'PUT', `/appointments/${own.id}/`, { ...body, patient: patientId('Dubois') });
    assert.deepEqual([stranger.statusCode, stranger.json().field], [400, 'patient']);

    const waiting = waitingInCardiology();
    const response = await call('doctor', 'PUT', `/appointments/${waiting.id}/`, booking({ patient: waiting.patient, doctor: null }));
    assert.equal(response.statusCode, 403, response.body);
  });
});

describe('status moves', () => {
  const moves: { from: string; to: string; code: string | null }[] = [
    { from: 'pending', to: 'confirmed', code: null },
    { from: 'pending', to: 'completed', code: null },
    { from: 'pending', to: 'no_show', code: null },
    { from: 'confirmed', to: 'cancelled', code: null },
    { from: 'confirmed', to: 'completed', code: null },
    { from: 'confirmed', to: 'confirmed', code: 'invalid_status_change' },
    { from: 'confirmed', to: 'pending', code: 'invalid_status_change' },
    { from: 'pending', to: 'pending', code: 'invalid_status_change' },
    { from: 'completed', to: 'cancelled', code: 'appointment_closed' },
    { from: 'cancelled', to: 'confirmed', code: 'appointment_closed' },
    { from: 'no_show', to: 'completed', code: 'appointment_closed' },
    { from: 'pending', to: 'done', code: 'invalid_choice' },
  ];
  for (const { from, to, code } of moves) {
    it(`${code === null ? 'moves' : 'refuses'} ${from} → ${to}`, async () => {
      const appointment = seeded((a) => a.status === from && a.doctor !== null);
      const response = await call('secretary', 'PATCH', `/appointments/${appointment.id}/`, { status: to });
      if (code === null) {
        assert.equal(response.statusCode, 200, response.body);
        assert.equal(appointment.status, to);
      } else {
        assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, 'status', code]);
        assert.equal(appointment.status, from);
      }
    });
  }
});

describe('taking and assigning', () => {
  it('gives a waiting appointment to the first doctor of the department who takes it', async () => {
    const waiting = waitingInCardiology();
    const first = await call('doctor', 'POST', `/appointments/${waiting.id}/take/`, {});
    const second = await call('mdiouf', 'POST', `/appointments/${waiting.id}/take/`, {});
    assert.equal(first.statusCode, 200, first.body);
    assert.equal(first.json().doctor, doctorId('doctor'));
    assert.deepEqual([second.statusCode, second.json().code], [400, 'already_taken']);
    assert.equal(waiting.doctor, doctorId('doctor'));
  });

  it("keeps other departments' doctors from taking it", async () => {
    const waiting = waitingInCardiology();
    // Not in the paediatrician's list at all; the general practitioner at the desk sees it but may not take it.
    assert.equal((await call('doctor2', 'POST', `/appointments/${waiting.id}/take/`, {})).statusCode, 404);
    assert.equal((await call('docdesk', 'POST', `/appointments/${waiting.id}/take/`, {})).statusCode, 403);
    assert.equal(waiting.doctor, null);
  });

  it('refuses a take that would book the doctor twice in one minute', async () => {
    const waiting = waitingInCardiology();
    const clash = { ...booking({ patient: patientId('Yao'), date: TODAY, time: waiting.time.slice(0, 5) }) };
    await succeeded(call('secretary', 'POST', '/appointments/', clash));
    const response = await call('doctor', 'POST', `/appointments/${waiting.id}/take/`, {});
    assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, 'time', 'doctor_busy']);
  });

  it('assigns and hands back, answering the appointment each time', async () => {
    const waiting = waitingInCardiology();
    const assigned = await succeeded(call('secretary', 'POST', `/appointments/${waiting.id}/assign/`, { doctor: doctorId('mdiouf') }));
    assert.equal(assigned.id, waiting.id);
    assert.equal(assigned.doctor, doctorId('mdiouf'));
    assert.equal(assigned.doctor_display, 'Dr Marième Diouf');
    const back = await succeeded(call('secretary', 'POST', `/appointments/${waiting.id}/assign/`, { doctor: null }));
    assert.equal(back.doctor, null);
    assert.equal(back.department, CARD);
  });

  const refusals: { label: string; pick: () => Appointment; doctor: () => unknown; field: string | null; code: string }[] = [
    {
      label: 'a hand-back without department',
      pick: () => seeded((a) => a.department === null && openOf(a)),
      doctor: () => null,
      field: 'doctor',
      code: 'no_department',
    },
    { label: 'an inactive doctor', pick: waitingInCardiology, doctor: () => doctorId('akebe'), field: 'doctor', code: 'invalid_choice' },
    { label: 'no doctor at all', pick: waitingInCardiology, doctor: () => undefined, field: 'doctor', code: 'required' },
    { label: 'an appointment that is over', pick: () => seeded((a) => a.status === 'no_show'), doctor: () => doctorId('doctor'), field: 'status', code: 'appointment_closed' },
  ];
  for (const { label, pick, doctor, field, code } of refusals) {
    it(`refuses ${label}`, async () => {
      const appointment = pick();
      const before = appointment.doctor;
      const value = doctor();
      const response = await call('secretary', 'POST', `/appointments/${appointment.id}/assign/`, value === undefined ? {} : { doctor: value });
      assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, field, code]);
      assert.equal(appointment.doctor, before);
    });
  }
});

describe('check-in and queues', () => {
  /** The queue numbers of a day, by department ("general" without one). */
  const queues = (day: string) => {
    const byQueue = new Map<string, number[]>();
    for (const a of appointments()) {
      if (a.date !== day || a.queue_number === null) continue;
      const queue = a.department === null ? 'general' : String(a.department);
      byQueue.set(queue, [...(byQueue.get(queue) ?? []), a.queue_number].sort((x, y) => x - y));
    }
    return byQueue;
  };
  const walkIn = (department: number | null, patient: string, doctor: number | null = null) =>
    succeeded(call('secretary', 'POST', '/appointments/walk-in/', { patient: patientId(patient), doctor, department, reason: '' }));

  it('numbers each department and the general queue apart, from 1 each day', async () => {
    const cardiology = seeded((a) => a.department === CARD && a.doctor !== null && a.checked_in_at === null && openOf(a));
    const before = queues(TODAY);
    const checked = await succeeded(call('secretary', 'POST', `/appointments/${cardiology.id}/check-in/`, {}));
    assert.equal(checked.queue_number, before.get(String(CARD))!.length + 1);
    assert.equal(checked.checked_in_at, NOW.replace('Z', '.000Z'));

    const general = await walkIn(null, 'Yao', doctorId('ygaye'));
    assert.equal(general.queue_number, before.get('general')!.length + 1);
    assert.equal(general.department_display, null);
    const family = await walkIn(MG, 'Samb');
    assert.equal(family.queue_number, before.get(String(MG))!.length + 1);
    // Every queue of the day runs 1, 2, 3… without a gap or a number given twice.
    for (const numbers of queues(TODAY).values()) assert.deepEqual(numbers, numbers.map((_, index) => index + 1));

    // The next morning every queue starts again.
    pinClinicClock(new Date('2026-03-12T07:45:00Z'));
    const next = [await walkIn(CARD, 'Yao'), await walkIn(CARD, 'Samb'), await walkIn(MG, 'Lô'), await walkIn(null, 'Badiane', doctorId('ygaye')), await walkIn(PED, 'Seck')];
    assert.deepEqual(next.map((a) => [a.date, a.department_display, a.queue_number]), [
      ['2026-03-12', 'Cardiologie', 1],
      ['2026-03-12', 'Cardiologie', 2],
      ['2026-03-12', 'Médecine générale', 1],
      ['2026-03-12', null, 1],
      ['2026-03-12', 'Pédiatrie', 1],
    ]);
  });

  it('books a walk-in for now, checked in, with its ticket', async () => {
    const created = await walkIn(CARD, 'Yao');
    assert.equal(created.date, TODAY);
    assert.equal(created.time, '10:30:00');
    assert.equal(created.checked_in_at, '2026-03-11T10:30:00.000Z');
    assert.equal(created.doctor, null);
    assert.match(created.ticket_number, /^RDV-\d{6}$/);
    const refused = await call('secretary', 'POST', '/appointments/walk-in/', { patient: patientId('Yao'), doctor: null, department: null, reason: '' });
    assert.deepEqual([refused.statusCode, refused.json().field], [400, 'doctor']);
  });

  const refusals: { label: string; pick: () => Appointment; code: string }[] = [
    { label: "another day's appointment", pick: () => appointments().find((a) => a.date > TODAY && openOf(a))!, code: 'check_in_not_today' },
    { label: 'an overdue one', pick: () => appointments().find((a) => a.date < TODAY && openOf(a))!, code: 'check_in_not_today' },
    { label: 'a second check-in', pick: () => seeded((a) => a.checked_in_at !== null && openOf(a)), code: 'already_checked_in' },
    { label: 'an appointment that is over', pick: () => seeded((a) => a.status === 'cancelled'), code: 'appointment_closed' },
  ];
  for (const { label, pick, code } of refusals) {
    it(`refuses ${label}`, async () => {
      const appointment = pick();
      const before = { ...appointment };
      const response = await call('secretary', 'POST', `/appointments/${appointment.id}/check-in/`, {});
      assert.deepEqual([response.statusCode, response.json().code], [400, code]);
      assert.deepEqual(appointment, before);
    });
  }
});

describe('slip and ticket', () => {
  async function pdf(url: string, lang: string) {
    const response = await call('secretary', 'GET', url, undefined, lang);
    assert.equal(response.statusCode, 200, response.body);
    assert.equal(response.headers['content-type'], 'application/pdf');
    return response;
  }
  const texts = async (response: LightMyRequestResponse) => (await pdfText(response.rawPayload)).pages.flat();

  /** The black shapes of the first page, left to right: what a scanner reads as bars. */
  async function bars(bytes: Buffer): Promise<{ x: number; width: number }[]> {
    const [operators] = await pdfOperators(bytes);
    const found: { x: number; width: number }[] = [];
    // A filled rectangle: moved to its corner, then outlined from (0, 0) to (width, height). The band and the text are in colour.
    for (const block of operators!.split(/\nQ\n/)) {
      const shape = /^0 0 0 rg$[\s\S]*?^1 0 0 1 ([\d.-]+) [\d.-]+ cm$[\s\S]*?^([\d.]+) 0 l\nh\nf$/m.exec(block);
      if (shape) found.push({ x: Number(shape[1]), width: Number(shape[2]) });
    }
    return found.sort((a, b) => a.x - b.x);
  }

  for (const { lang, expected } of [
    { lang: 'fr', expected: ['Rendez-vous', 'Jean-Baptiste Mendy', '20/03/2026', '09:40', 'Dr Mamadou Ndiaye', 'Cardiologie'] },
    { lang: 'en', expected: ['Appointment', 'Jean-Baptiste Mendy', 'Mar 20, 2026', '09:40', 'Dr Mamadou Ndiaye', 'Cardiologie'] },
  ]) {
    it(`prints the slip with the day, the time, the doctor and the patient number, never the reason (${lang})`, async () => {
      const created = await succeeded(call('secretary', 'POST', '/appointments/', booking()));
      const response = await pdf(`/appointments/${created.id}/slip-pdf/`, lang);
      assert.match(String(response.headers['content-disposition']), /filename="rendez-vous-2026-03-20\.pdf"/);
      const text = await texts(response);
      for (const piece of [...expected, patientByName('Mendy').patient_number]) assert.ok(text.includes(piece), `${piece} in ${JSON.stringify(text)}`);
      assert.ok(!text.some((piece) => piece.includes('thoracique')), 'no reason on the slip');
    });
  }

  it('draws the patient number as a Code 128 barcode, bar for bar', async () => {
    const created = await succeeded(call('secretary', 'POST', '/appointments/', booking({ doctor: null })));
    const response = await pdf(`/appointments/${created.id}/slip-pdf/`, 'fr');
    assert.ok((await texts(response)).includes('Cardiologie'), 'the department stands for the doctor');
    const drawn = await bars(response.rawPayload);
    const widths = code128Bars(patientByName('Mendy').patient_number);
    const module = Math.min(...drawn.map((bar) => bar.width));
    // Bars and the spaces between them, in modules.
    const read: number[] = [];
    drawn.forEach((bar, index) => {
      if (index > 0) read.push(Math.round((bar.x - drawn[index - 1]!.x - drawn[index - 1]!.width) / module));
      read.push(Math.round(bar.width / module));
    });
    assert.deepEqual(read, widths);
    // Room for the quiet zones inside the page's margins.
    const span = drawn.at(-1)!.x + drawn.at(-1)!.width - drawn[0]!.x;
    assert.ok(drawn[0]!.x - QUIET_ZONE * module >= 48 && drawn[0]!.x + span + QUIET_ZONE * module <= 595.28 - 48);
  });

  it('refuses the ticket before check-in, then prints the queue, the ticket number and the arrival time', async () => {
    const appointment = seeded((a) => a.department === CARD && a.doctor !== null && a.checked_in_at === null && openOf(a));
    const early = await call('secretary', 'GET', `/appointments/${appointment.id}/ticket-pdf/`, undefined, 'fr');
    assert.deepEqual([early.statusCode, early.json().code], [400, 'not_checked_in']);
    assert.equal(early.json().message, "Le ticket de passage n'existe qu'une fois le patient arrivé.");

    const checked = await succeeded(call('secretary', 'POST', `/appointments/${appointment.id}/check-in/`, {}));
    const number = String(checked.queue_number).padStart(3, '0');
    for (const { lang, expected } of [
      { lang: 'fr', expected: [`Cardiologie — N° ${number}`, checked.ticket_number, '11/03/2026 10:30', 'Ticket de passage'] },
      { lang: 'en', expected: [`Cardiologie — No. ${number}`, checked.ticket_number, 'Mar 11, 2026 10:30', 'Queue ticket'] },
    ]) {
      const response = await pdf(`/appointments/${appointment.id}/ticket-pdf/`, lang);
      assert.match(String(response.headers['content-disposition']), new RegExp(`filename="ticket-${checked.ticket_number}\\.pdf"`));
      const text = await texts(response);
      for (const piece of expected) assert.ok(text.includes(piece), `${piece} in ${JSON.stringify(text)}`);
    }
  });

  it('prints the general queue, and the bare ticket number when no queue number was given', async () => {
    const general = await succeeded(call('secretary', 'POST', '/appointments/walk-in/', { patient: patientId('Yao'), doctor: doctorId('ygaye'), department: null, reason: '' }));
    assert.ok((await texts(await pdf(`/appointments/${general.id}/ticket-pdf/`, 'fr'))).includes(`Générale — N° ${String(general.queue_number).padStart(3, '0')}`));
    const unnumbered = seeded((a) => a.checked_in_at !== null && a.queue_number === null);
    const text = await texts(await pdf(`/appointments/${unnumbered.id}/ticket-pdf/`, 'en'));
    assert.ok(text.includes(unnumbered.ticket_number));
    assert.ok(!text.some((piece) => piece.includes('No.') && piece.includes('—')));
  });
});

describe('the export', () => {
  const lines = async (username: string, query = '') => {
    const response = await call(username, 'GET', `/appointments/export/${query}`);
    assert.equal(response.statusCode, 200, response.body);
    assert.match(String(response.headers['content-type']), /^text\/csv/);
    return response.body.replace(/^\uFEFF/, '').trimEnd().split('\r\n');
  };

  it('holds every appointment the user sees, whatever the query', async () => {
    const all = await lines('secretary', '?period=past&status=pending');
    assert.equal(all[0], 'date,time,patient_number,patient,doctor,department,status,reason,checked_in_at,ticket_number,queue_number');
    assert.equal(all.length - 1, appointments().length);
    const own = await lines('doctor');
    const seen = appointments().filter((a) => a.doctor === doctorId('doctor') || (a.doctor === null && a.department === CARD));
    assert.equal(own.length - 1, seen.length);
    assert.ok(own.slice(1).every((line) => line.includes('Cardiologie')));
  });
});

describe('the benchmark seed', () => {
  it('adds appointments and visits up to SEED_APPOINTMENTS and SEED_VISITS, without a clash or a queue number given twice', async () => {
    const big = await harness({ seedAppointments: 20_000, seedVisits: 10_000 });
    try {
      big.context.store.reset({ now: new Date(NOW) });
      const { appointments: seededAppointments, visits } = big.context.store.data;
      assert.equal(seededAppointments.size, 20_000);
      assert.equal(visits.size, 10_000);
      const slots = new Set<string>();
      const queues = new Map<string, number[]>();
      for (const a of seededAppointments.values()) {
        if (!['cancelled', 'no_show'].includes(a.status)) {
          for (const slot of [`patient ${a.patient}`, ...(a.doctor === null ? [] : [`doctor ${a.doctor}`])].map((who) => `${who} ${a.date} ${a.time.slice(0, 5)}`)) {
            assert.ok(!slots.has(slot), `${slot} booked twice`);
            slots.add(slot);
          }
        }
        if (a.queue_number !== null) {
          const queue = `${a.date} ${a.department}`;
          queues.set(queue, [...(queues.get(queue) ?? []), a.queue_number]);
        }
      }
      for (const [queue, numbers] of queues) assert.deepEqual(numbers.sort((x, y) => x - y), numbers.map((_, index) => index + 1), queue);
      // A full building: more on site than the on-site list shows.
      assert.ok([...visits.values()].filter((visit) => visit.checked_out_at === null).length > 200);
    } finally {
      await big.app.close();
    }
  });
});
