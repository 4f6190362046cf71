import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { invoiceState } from '../src/billing/invoices.ts';
import { clinicInstant } from '../src/shared/clinic-clock.ts';
import { callName, PORTAL_CALLS, PUBLIC_CALLS } from '../src/shared/gate.ts';
import { hashPassword } from '../src/shared/passwords.ts';
import { addAccount } from '../src/shared/rules.ts';
import { API, harness, PASSWORD, standInForTests, succeeded } from './helpers.ts';

// A Wednesday, 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';

const h = standInForTests({ now: NOW });
const { call } = h;

const data = () => h.context.store.data;
const patientOf = (last: string, first: string) => [...data().patients.values()].find((p) => p.last_name === last && p.first_name === first)!;
const ousmane = () => patientOf('Gueye', 'Ousmane');
const awa = () => patientOf('Diop', 'Awa');

/** The second patient account: Awa Diop's, as her activation would have made it. */
beforeEach(() => {
  const account = addAccount(data().accounts, {
    username: 'awa',
    email: 'awa@demo.korvel.test',
    first_name: 'Awa',
    last_name: 'Diop',
    photo: null,
    roles: ['patient'],
    language: 'fr',
    clinic: 1,
    doctor_id: null,
    is_active: true,
    password: hashPassword(PASSWORD),
  });
  awa().account = account.id;
  // Her one order, validated, so each of her lists holds something.
  const order = [...data().labOrders.values()].find((row) => row.patient === awa().id)!;
  Object.assign(order, { status: 'validated', validated_at: order.created_at });
});


type Row = { id: number; [key: string]: unknown };

/** Every row a patient gets for `url` with `query`, across its pages; none when the query is refused (400). */
async function rows(username: string, url: string, query = ''): Promise<Row[]> {
  const found: Row[] = [];
  for (let page = 1; ; page++) {
    const response = await call(username, 'GET', `${url}?${query}${query ? '&' : ''}page=${page}`);
    if (response.statusCode === 400 && query !== '') return found;
    const answer = await succeeded(response);
    found.push(...answer.results);
    if (answer.next === null) return found;
  }
}

const ids = (list: { id: number }[]) => list.map((row) => row.id).sort((a, b) => a - b);

const PATIENTS = [
  { username: 'patient', own: ousmane, other: awa },
  { username: 'awa', own: awa, other: ousmane },
];

/**
 * Each list a patient reaches, with what it must hold: exactly the caller's
 * own records (those the portal shows), whatever the query adds.
 */
const LISTS: { url: string; own: (patient: number) => number[] }[] = [
  { url: '/appointments/', own: (patient) => [...data().appointments.values()].filter((row) => row.patient === patient).map((row) => row.id) },
  {
    url: '/prescriptions/',
    own: (patient) => [...data().prescriptions.values()].filter((row) => row.patient === patient && row.status === 'validated').map((row) => row.id),
  },
  { url: '/billing/', own: (patient) => [...data().invoices.values()].filter((row) => row.patient === patient).map((row) => row.id) },
  { url: '/medical-records/', own: (patient) => [...data().medicalRecords.values()].filter((row) => row.patient === patient).map((row) => row.id) },
  {
    url: '/laboratory/orders/',
    own: (patient) => [...data().labOrders.values()].filter((row) => row.patient === patient && row.status === 'validated').map((row) => row.id),
  },
];

/** Queries a client could send to reach more: another patient's id, name or number, other statuses and periods, a big page. */
const HOSTILE_QUERIES = (other: () => { id: number; last_name: string; patient_number: string }) => [
  `patient=${other().id}`,
  `search=${encodeURIComponent(other().last_name)}`,
  `patient_number=${other().patient_number}`,
  'status=draft',
  'status=cancelled',
  'status=in_progress',
  'period=past',
  'period=upcoming',
  'page_size=1000',
  `patient=${other().id}&status=validated&page_size=1000`,
];

describe("a patient's lists hold his or her own records, whatever the query", () => {
  for (const { username, own, other } of PATIENTS) {
    for (const list of LISTS) {
      it(`${username}: ${list.url} with no query is exactly the own records`, async () => {
        const expected = list.own(own().id).sort((a, b) => a - b);
        assert.ok(expected.length > 0, 'the fixture has some');
        assert.deepEqual(ids(await rows(username, list.url)), expected);
      });
      it(`${username}: ${list.url} never widens`, async () => {
        const allowed = new Set(list.own(own().id));
        for (const query of HOSTILE_QUERIES(other)) {
          for (const row of await rows(username, list.url, query)) assert.ok(allowed.has(row.id), `${query} gave ${row.id}`);
        }
      });
    }
  }

  it('gives a patient account linked to no record empty lists, and books nothing in its name', async () => {
    awa().account = null;
    for (const list of LISTS) assert.deepEqual(await rows('awa', list.url), [], list.url);
    const booking = await call('awa', 'POST', '/appointments/', { doctor: 1, date: '2026-03-13', time: '10:10', reason: '' });
    assert.equal(booking.statusCode, 403, booking.body);
  });
});

describe("another patient's records, by id", () => {
  const other = {
    prescription: () => [...data().prescriptions.values()].find((row) => row.patient === awa().id && row.status === 'validated')!.id,
    invoice: () => [...data().invoices.values()].find((row) => row.patient === awa().id && row.stage === 'issued')!.id,
    order: () => [...data().labOrders.values()].find((row) => row.patient !== ousmane().id && row.status === 'validated')!,
    attached: () => [...data().labOrders.values()].find((row) => row.patient !== ousmane().id && row.status === 'validated' && row.items.some((item) => item.result?.attachment))!,
    appointment: () => [...data().appointments.values()].find((row) => row.patient === awa().id && row.status === 'pending')!.id,
  };
  const ownDraft = {
    prescription: () => [...data().prescriptions.values()].find((row) => row.patient === ousmane().id && row.status === 'draft')!.id,
    cancelledPrescription: () => [...data().prescriptions.values()].find((row) => row.patient === ousmane().id && row.status === 'cancelled')!.id,
    invoice: () => [...data().invoices.values()].find((row) => row.patient === ousmane().id && row.stage === 'draft')!.id,
    order: () => [...data().labOrders.values()].find((row) => row.patient === ousmane().id && row.status === 'in_progress')!.id,
  };
  const cases: { label: string; method: 'GET' | 'POST'; url: () => string }[] = [
    { label: "another's prescription PDF", method: 'GET', url: () => `/prescriptions/${other.prescription()}/pdf/` },
    { label: 'an own draft prescription PDF', method: 'GET', url: () => `/prescriptions/${ownDraft.prescription()}/pdf/` },
    { label: 'an own cancelled prescription PDF', method: 'GET', url: () => `/prescriptions/${ownDraft.cancelledPrescription()}/pdf/` },
    { label: "another's invoice", method: 'GET', url: () => `/billing/${other.invoice()}/` },
    { label: "another's invoice PDF", method: 'GET', url: () => `/billing/${other.invoice()}/pdf/` },
    { label: 'an own draft invoice PDF', method: 'GET', url: () => `/billing/${ownDraft.invoice()}/pdf/` },
    { label: "another's lab order", method: 'GET', url: () => `/laboratory/orders/${other.order().id}/` },
    { label: "another's lab report", method: 'GET', url: () => `/laboratory/orders/${other.order().id}/pdf/` },
    {
      label: "another's attachment",
      method: 'GET',
      url: () => {
        const order = other.attached();
        return `/laboratory/orders/${order.id}/items/${order.items.find((item) => item.result?.attachment)!.id}/attachment/`;
      },
    },
    { label: 'an own order in progress', method: 'GET', url: () => `/laboratory/orders/${ownDraft.order()}/` },
    { label: "another's appointment cancelled", method: 'POST', url: () => `/appointments/${other.appointment()}/cancel/` },
    { label: 'a missing appointment cancelled', method: 'POST', url: () => '/appointments/999999/cancel/' },
    { label: 'a path id that is no number', method: 'GET', url: () => '/billing/abc/' },
  ];
  for (const { label, method, url } of cases) {
    it(`answers 404 for ${label}, as for a missing one`, async () => {
      const response = await call('patient', method, url(), method === 'POST' ? {} : undefined);
      assert.equal(response.statusCode, 404, response.body);
    });
  }

  it("opens the patient's own finalized documents", async () => {
    const own = ousmane().id;
    const prescription = [...data().prescriptions.values()].find((row) => row.patient === own && row.status === 'validated')!;
    const invoice = [...data().invoices.values()].find((row) => row.patient === own && row.stage === 'issued')!;
    const order = [...data().labOrders.values()].find((row) => row.patient === own && row.status === 'validated' && row.items.some((item) => item.result?.attachment))!;
    const item = order.items.find((candidate) => candidate.result?.attachment)!;
    for (const url of [
      `/prescriptions/${prescription.id}/pdf/`,
      `/billing/${invoice.id}/pdf/`,
      `/laboratory/orders/${order.id}/pdf/`,
      `/laboratory/orders/${order.id}/items/${item.id}/attachment/`,
    ]) {
      const response = await call('patient', 'GET', url);
      assert.equal(response.statusCode, 200, `${url} ${response.body}`);
      assert.equal(response.rawPayload.subarray(0, 5).toString(), '%PDF-', url);
    }
  });
});

describe('the doctors a patient books with', () => {
  it('are the active ones, by name only, whatever the query', async () => {
    const active = [...data().doctors.values()].filter((doctor) => doctor.is_active).map((doctor) => doctor.id);
    assert.ok(active.length < data().doctors.size, 'the fixture has an inactive doctor');
    const listed = await rows('patient', '/doctors/', 'page_size=100');
    assert.deepEqual(ids(listed), active.sort((a, b) => a - b));
    for (const row of listed) {
      assert.deepEqual(Object.keys(row).sort(), ['id', 'user']);
      assert.deepEqual(Object.keys(row.user as object).sort(), ['first_name', 'last_name', 'username']);
    }
    assert.deepEqual(await rows('patient', '/doctors/', 'is_active=false'), []);
    // A phone number or specialty finds nothing: they are not the patient's to search.
    const doctor = data().doctors.get(active[0]!)!;
    assert.deepEqual(await rows('patient', '/doctors/', `search=${encodeURIComponent(doctor.phone)}`), []);
  });
});

/** Every call the API registers, as the gate names them, read from the router's printed tree. */
function registeredCalls(): string[] {
  const calls: string[] = [];
  const paths: string[] = [];
  for (const line of h.app.printRoutes({ commonPrefix: false }).split('\n')) {
    const match = /^((?:[│ ] {3})*)[├└]── (\S+)(?: \(([^)]*)\))?$/.exec(line);
    if (!match) continue;
    const depth = match[1]!.length / 4;
    paths[depth] = (depth === 0 ? '' : paths[depth - 1]!) + match[2]!;
    paths.length = depth + 1;
    for (const method of (match[3] ?? '').split(',').map((text) => text.trim()).filter(Boolean)) {
      if (method !== 'HEAD' && paths[depth]!.startsWith(`${API}/`)) calls.push(callName(method, paths[depth]!, API));
    }
  }
  return calls;
}

describe('the gate, on every registered route', () => {
  it('finds the routes it checks', () => {
    const calls = registeredCalls();
    assert.ok(calls.includes('GET /patients/') && calls.includes('POST /appointments/:id/cancel/') && calls.length > 80, String(calls.length));
    for (const listed of PORTAL_CALLS) assert.ok(calls.includes(listed), `${listed} is a route`);
  });

  it('answers a patient 403 on each call that is neither the portal\'s nor public', async () => {
    const refused: string[] = [];
    for (const name of registeredCalls()) {
      if (PORTAL_CALLS.has(name) || PUBLIC_CALLS.has(name)) continue;
      const [method, path] = name.split(' ') as ['GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE', string];
      const url = path.replace(/:\w+/g, '1');
      const response = await call('patient', method, url, method === 'GET' || method === 'DELETE' ? undefined : {});
      if (response.statusCode !== 403) refused.push(`${name}: ${response.statusCode}`);
    }
    assert.deepEqual(refused, []);
  });
});

describe('booking from the portal', () => {
  const doctorId = (username: string) => [...data().accounts.values()].find((account) => account.username === username)!.doctor_id!;
  const booking = (fields: Record<string, unknown> = {}) => ({ doctor: doctorId('doctor2'), date: '2026-03-13', time: '10:10', reason: 'Contrôle', ...fields });

  it("books for the caller's own record as pending, whatever the body's patient and status", async () => {
    const created = await succeeded(call('patient', 'POST', '/appointments/', booking({ patient: awa().id, status: 'confirmed' })));
    assert.equal(created.patient, ousmane().id);
    assert.equal(created.status, 'pending');
    assert.equal(data().appointments.get(created.id)!.patient, ousmane().id);
  });

  const refusals: { label: string; body: () => Record<string, unknown>; field: string; code: string; prepare?: () => void }[] = [
    { label: 'no doctor', body: () => booking({ doctor: null }), field: 'doctor', code: 'required' },
    { label: 'an unknown doctor', body: () => booking({ doctor: 9999 }), field: 'doctor', code: 'invalid_choice' },
    { label: 'a doctor given as text', body: () => booking({ doctor: String(doctorId('doctor2')) }), field: 'doctor', code: 'invalid_choice' },
    {
      label: 'an inactive doctor',
      body: () => booking({ doctor: [...data().doctors.values()].find((doctor) => !doctor.is_active)!.id }),
      field: 'doctor',
      code: 'inactive_doctor',
    },
    { label: 'a past day', body: () => booking({ date: '2026-03-10' }), field: 'date', code: 'date_in_past' },
    { label: 'an hour already past today', body: () => booking({ date: '2026-03-11', time: '10:29' }), field: 'time', code: 'time_in_past' },
    { label: 'no time', body: () => booking({ time: '' }), field: 'time', code: 'required' },
    { label: 'a reason of 256 characters', body: () => booking({ reason: 'x'.repeat(256) }), field: 'reason', code: 'max_length' },
    {
      label: "a minute the doctor's day already holds",
      body: () => {
        const taken = [...data().appointments.values()].find((row) => row.doctor !== null && row.date > '2026-03-11' && row.status === 'pending' && row.patient !== ousmane().id)!;
        return booking({ doctor: taken.doctor, date: taken.date, time: taken.time.slice(0, 5) });
      },
      field: 'time',
      code: 'doctor_busy',
    },
  ];
  for (const { label, body, field, code } of refusals) {
    it(`refuses ${label} on ${field}, in the request's language`, async () => {
      const english = await call('patient', 'POST', '/appointments/', body());
      assert.equal(english.statusCode, 400, english.body);
      assert.deepEqual([english.json().field, english.json().code], [field, code]);
      const french = await call('patient', 'POST', '/appointments/', body(), 'fr');
      assert.notEqual(french.json().message, english.json().message);
    });
  }

  it('takes 255 characters, and an hour later today', async () => {
    await succeeded(call('patient', 'POST', '/appointments/', booking({ date: '2026-03-11', time: '10:31', reason: 'x'.repeat(255) })));
  });
});

describe('cancelling from the portal', () => {
  /** A fresh appointment of Ousmane's starting `hours` after the clinic clock, in `status`. */
  const appointmentIn = (hours: number, status = 'confirmed') => {
    const start = new Date(Date.parse(NOW) + hours * 3_600_000);
    const [date, time] = start.toISOString().slice(0, 19).split('T') as [string, string];
    assert.equal(clinicInstant(date, time).getTime(), start.getTime(), 'Dakar is on UTC');
    const id = Math.max(...data().appointments.keys()) + 1;
    data().appointments.set(id, { ...data().appointments.get([...data().appointments.keys()][0]!)!, id, patient: ousmane().id, date, time, status: status as 'confirmed' });
    return id;
  };

  const cases: { label: string; hours: number; status: string; answer: number; code?: string }[] = [
    { label: 'confirmed, 24 h 01 ahead', hours: 24 + 1 / 60, status: 'confirmed', answer: 200 },
    { label: 'pending, 25 h ahead', hours: 25, status: 'pending', answer: 200 },
    { label: 'confirmed, exactly 24 h ahead', hours: 24, status: 'confirmed', answer: 400, code: 'cancel_too_late' },
    { label: 'pending, 23 h 59 ahead', hours: 24 - 1 / 60, status: 'pending', answer: 400, code: 'cancel_too_late' },
    { label: 'pending, already past', hours: -2, status: 'pending', answer: 400, code: 'cancel_too_late' },
    { label: 'completed, far ahead', hours: 100, status: 'completed', answer: 400, code: 'appointment_not_cancellable' },
    { label: 'cancelled already', hours: 100, status: 'cancelled', answer: 400, code: 'appointment_not_cancellable' },
    { label: 'missed', hours: 100, status: 'no_show', answer: 400, code: 'appointment_not_cancellable' },
  ];
  for (const { label, hours, status, answer, code } of cases) {
    it(`${answer === 200 ? 'cancels' : 'refuses'} an appointment ${label}`, async () => {
      const id = appointmentIn(hours, status);
      const response = await call('patient', 'POST', `/appointments/${id}/cancel/`, {});
      assert.equal(response.statusCode, answer, response.body);
      if (code) assert.equal(response.json().code, code);
      assert.equal(data().appointments.get(id)!.status, answer === 200 ? 'cancelled' : status);
    });
  }

  it('gives one success of two cancellations sent together', async () => {
    const id = appointmentIn(48);
    const answers = await Promise.all([1, 2].map(() => call('patient', 'POST', `/appointments/${id}/cancel/`, {})));
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [200, 400]);
  });

  it('is the portal\'s: staff change statuses their own way', async () => {
    const id = appointmentIn(48);
    assert.equal((await call('secretary', 'POST', `/appointments/${id}/cancel/`, {})).statusCode, 403);
  });
});

describe("the portal patient's demo data", () => {
  it('has what every portal page shows: each status, a draft and a cancelled prescription, a multi-line record, abnormal results and an attachment', () => {
    const own = ousmane().id;
    const account = [...data().accounts.values()].find((candidate) => candidate.username === 'patient')!;
    assert.equal(ousmane().account, account.id);
    const appointments = [...data().appointments.values()].filter((row) => row.patient === own);
    assert.ok(appointments.length >= 12, 'a dozen appointments');
    const now = Date.parse(NOW);
    const startsIn = (row: { date: string; time: string }) => clinicInstant(row.date, row.time).getTime() - now;
    assert.ok(appointments.some((row) => ['pending', 'confirmed'].includes(row.status) && startsIn(row) > 0 && startsIn(row) < 86_400_000), 'one within 24 h');
    assert.ok(appointments.some((row) => ['pending', 'confirmed'].includes(row.status) && startsIn(row) > 86_400_000), 'one to cancel');
    const statuses = (list: { status: string }[]) => new Set(list.map((row) => row.status));
    assert.deepEqual([...statuses([...data().prescriptions.values()].filter((row) => row.patient === own))].sort(), ['cancelled', 'draft', 'validated']);
    const invoiceStatuses = new Set([...data().invoices.values()].filter((row) => row.patient === own).map((row) => invoiceState(data(), row).status));
    assert.deepEqual([...invoiceStatuses].sort(), ['cancelled', 'draft', 'issued', 'paid', 'pending_payment']);
    assert.ok([...data().medicalRecords.values()].find((row) => row.patient === own)!.medical_history.includes('\n'), 'a multi-line record');
    const orders = [...data().labOrders.values()].filter((row) => row.patient === own);
    const items = orders.filter((row) => row.status === 'validated').flatMap((row) => row.items);
    assert.ok(orders.some((row) => row.status === 'in_progress'), 'an order in progress');
    assert.ok(items.some((item) => item.result?.is_abnormal), 'an abnormal result');
    assert.ok(items.some((item) => item.result?.attachment), 'an attachment');
    const shapes = new Set(items.map((item) => `${item.reference_min !== null}/${item.reference_max !== null}`));
    assert.deepEqual([...shapes].sort(), ['false/false', 'false/true', 'true/false', 'true/true']);
  });

  it('grows to 500 appointments and 300 more orders with the switch', async () => {
    const big = await harness({ seedPortalBulk: true });
    try {
      big.context.store.reset({ now: new Date(NOW) });
      const bigData = big.context.store.data;
      const own = [...bigData.patients.values()].find((row) => row.last_name === 'Gueye' && row.first_name === 'Ousmane')!.id;
      assert.equal([...bigData.appointments.values()].filter((row) => row.patient === own).length, 500);
      const orders = [...bigData.labOrders.values()].filter((row) => row.patient === own).length;
      assert.equal(orders, [...data().labOrders.values()].filter((row) => row.patient === own).length + 300);
    } finally {
      await big.app.close();
    }
  });
});
