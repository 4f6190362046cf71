import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { pinClinicClock } from '../src/shared/clinic-clock.ts';
import { standInForTests, succeeded } from './helpers.ts';
import { NOW, wardLookups } from './hospitalization-fixtures.ts';
import { pdfText } from './pdf-text.ts';

const h = standInForTests({ now: NOW });
const { call } = h;
const { data, department, bed, patient, stayOf } = wardLookups(() => h);
const ADMISSIONS = '/hospitalization/admissions/';
const action = (username: string, id: number, name: string, body: object = {}, language = 'en') => call(username, 'POST', `${ADMISSIONS}${id}/${name}/`, body, language);

/** A new stay for a patient the demo doctor treats and who lies in no bed: Ousmane Gueye. */
const newStay = (fields: Record<string, unknown> = {}, username = 'doctor') =>
  call(username, 'POST', ADMISSIONS, { patient: patient('Gueye').id, department: department('CARD').id, reason: 'Bilan', planned_for: null, bed: null, ...fields });

const refusal = async (response: ReturnType<typeof call>) => {
  const answer = await response;
  assert.equal(answer.statusCode, 400, answer.body);
  return `${answer.json().code}:${answer.json().field}`;
};

describe('who may act on a stay', () => {
  // Each case acts on a fresh demo ward; `stay` names the patient whose latest stay it acts on.
  const cases: { name: string; run: (username: string) => ReturnType<typeof call>; allowed: string[]; refused: string[] }[] = [
    { name: 'list stays', run: (u) => call(u, 'GET', ADMISSIONS), allowed: ['doctor', 'nurse', 'secretary', 'accountant', 'admin'], refused: ['pharmacist', 'labtech', 'patient'] },
    { name: 'create a stay', run: (u) => newStay({}, u), allowed: ['doctor'], refused: ['intern', 'nurse', 'admin', 'secretary'] },
    { name: 'admit a planned stay', run: (u) => action(u, stayOf('Thiam').id, 'admit', { bed: bed('CARD 10 B').id }), allowed: ['doctor'], refused: ['intern', 'nurse', 'admin'] },
    { name: 'cancel a planned stay', run: (u) => action(u, stayOf('Thiam').id, 'cancel'), allowed: ['doctor', 'admin'], refused: ['intern', 'nurse', 'secretary'] },
    { name: 'move a patient', run: (u) => action(u, stayOf('Lefèvre').id, 'transfer', { bed: bed('CARD 10 B').id, reason: '' }), allowed: ['doctor', 'nurse', 'intern'], refused: ['admin', 'secretary'] },
    { name: 'discharge', run: (u) => action(u, stayOf('Lefèvre').id, 'discharge', { summary: '' }), allowed: ['doctor'], refused: ['intern', 'nurse', 'admin'] },
    { name: 'read vital signs', run: (u) => call(u, 'GET', `${ADMISSIONS}${stayOf('Lefèvre').id}/vitals/`), allowed: ['doctor', 'nurse', 'admin'], refused: ['secretary', 'accountant'] },
    { name: 'read notes', run: (u) => call(u, 'GET', `${ADMISSIONS}${stayOf('Lefèvre').id}/notes/`), allowed: ['doctor', 'nurse', 'admin'], refused: ['secretary', 'accountant'] },
    { name: 'record vital signs', run: (u) => action(u, stayOf('Lefèvre').id, 'vitals', { pulse: 80 }), allowed: ['doctor', 'nurse'], refused: ['admin', 'secretary'] },
    { name: 'add a note', run: (u) => action(u, stayOf('Lefèvre').id, 'notes', { note: 'Calme.' }), allowed: ['doctor', 'nurse'], refused: ['admin', 'accountant'] },
    { name: 'print the summary', run: (u) => call(u, 'GET', `${ADMISSIONS}${stayOf('Faye').id}/pdf/`), allowed: ['doctor', 'nurse', 'admin'], refused: ['accountant', 'secretary'] },
  ];
  for (const { name, run, allowed, refused } of cases) {
    for (const username of [...allowed, ...refused]) {
      const may = allowed.includes(username);
      it(`${name}: ${username} ${may ? 'may' : 'may not'}`, async () => {
        h.context.store.reset({ now: new Date(NOW) });
        const response = await run(username);
        if (may) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('a stay’s life', () => {
  it('admits at once into a free bed, which the patient then occupies', async () => {
    const stay = await succeeded(newStay({ bed: bed('CARD 10 B').id, planned_for: '2026-03-20' }));
    assert.equal(stay.status, 'admitted');
    assert.equal(stay.planned_for, null);
    assert.deepEqual([stay.room_number, stay.bed_label, stay.department_name, stay.doctor_display], ['10', 'B', 'Cardiologie', 'Dr Mamadou Ndiaye']);
    assert.equal(stay.admitted_at, new Date(NOW).toISOString());
    assert.match(stay.number, /^HOS-2026-\d{5}$/);
    assert.deepEqual(stay.transfers, [{ transferred_at: new Date(NOW).toISOString(), from_bed: null, to_bed: 'Cardiologie · 10 — B', reason: '', transferred_by: 'Mamadou Ndiaye' }]);
    assert.equal(bed('CARD 10 B').status, 'occupied');
  });

  it('plans, admits, moves and discharges, freeing each bed left for cleaning', async () => {
    const planned = await succeeded(newStay({ planned_for: '2026-03-12' }));
    assert.deepEqual([planned.status, planned.planned_for, planned.room_number], ['planned', '2026-03-12', null]);
    const admitted = await succeeded(action('doctor', planned.id, 'admit', { bed: bed('CARD 10 B').id }));
    assert.equal(admitted.status, 'admitted');
    const moved = await succeeded(action('nurse', planned.id, 'transfer', { bed: bed('CARD 17 A').id, reason: '  Plus calme  ' }));
    assert.deepEqual(moved.transfers.at(-1), {
      transferred_at: new Date(NOW).toISOString(),
      from_bed: 'Cardiologie · 10 — B',
      to_bed: 'Cardiologie · 17 — A',
      reason: 'Plus calme',
      transferred_by: 'Khady Diop',
    });
    assert.deepEqual([bed('CARD 10 B').status, bed('CARD 17 A').status], ['cleaning', 'occupied']);
    const discharged = await succeeded(action('doctor', planned.id, 'discharge', { summary: '  Retour à domicile.\n' }));
    assert.deepEqual([discharged.status, discharged.discharge_summary, discharged.nights], ['discharged', 'Retour à domicile.', 0]);
    assert.equal(bed('CARD 17 A').status, 'cleaning');
    // Finished stays never change again.
    assert.equal(await refusal(action('doctor', planned.id, 'discharge', { summary: '' })), 'stay_not_admitted:null');
    assert.equal(await refusal(action('doctor', planned.id, 'cancel')), 'stay_not_planned:null');
  });

  it('cancels a planned stay, after which the patient may be planned again', async () => {
    const stay = stayOf('Thiam');
    assert.equal((await succeeded(action('admin', stay.id, 'cancel'))).status, 'cancelled');
    assert.equal(await refusal(action('doctor', stay.id, 'admit', { bed: bed('CARD 10 B').id })), 'stay_not_planned:null');
    assert.equal((await newStay({ patient: patient('Thiam').id })).statusCode, 201);
  });

  const refusals: { name: string; body: () => Record<string, unknown>; expected: string }[] = [
    { name: 'no patient', body: () => ({ patient: 0 }), expected: 'required:patient' },
    { name: 'a patient the doctor does not see', body: () => ({ patient: patient('Martin').id }), expected: 'unknown_patient:patient' },
    { name: 'a patient already in a bed', body: () => ({ patient: patient('Ndiaye').id }), expected: 'patient_has_stay:patient' },
    { name: 'a patient with a planned stay', body: () => ({ patient: patient('Thiam').id }), expected: 'patient_has_stay:patient' },
    { name: 'no department', body: () => ({ department: 0 }), expected: 'required:department' },
    { name: 'an inactive department', body: () => ({ department: department('RAD').id }), expected: 'department_not_active:department' },
    { name: 'a blank reason', body: () => ({ reason: '   ' }), expected: 'required:reason' },
    { name: 'a planned date in the past', body: () => ({ planned_for: '2026-03-10' }), expected: 'date_in_past:planned_for' },
    { name: 'a planned date that does not exist', body: () => ({ planned_for: '2026-02-30' }), expected: 'invalid_date:planned_for' },
    { name: 'an occupied bed', body: () => ({ bed: bed('CARD 12 A').id }), expected: 'bed_not_free:bed' },
    { name: 'a bed being cleaned', body: () => ({ bed: bed('CARD 14 A').id }), expected: 'bed_not_free:bed' },
    { name: 'an archived bed', body: () => ({ bed: bed('MG 8 C').id }), expected: 'unknown_bed:bed' },
    { name: 'a bed of an archived room', body: () => ({ bed: bed('CARD USIC 5 A').id }), expected: 'unknown_bed:bed' },
  ];
  for (const { name, body, expected } of refusals) {
    it(`refuses a stay with ${name}`, async () => {
      const before = data().stays.size;
      assert.equal(await refusal(newStay(body())), expected);
      assert.equal(data().stays.size, before);
    });
  }

  it('names the bed taken meanwhile, in the request’s language', async () => {
    const response = await newStay({ bed: bed('CARD 12 A').id }, 'doctor');
    assert.equal(response.json().message, 'Bed Cardiologie · 12 — A is no longer free. Choose another one.');
    const french = await call('doctor', 'POST', ADMISSIONS, { patient: patient('Gueye').id, department: 1, reason: 'x', bed: bed('CARD 12 A').id }, 'fr');
    assert.equal(french.json().message, "Le lit Cardiologie · 12 — A n'est plus libre. Choisissez-en un autre.");
  });

  const moveRefusals: { name: string; body: () => Record<string, unknown>; expected: string }[] = [
    { name: 'no bed', body: () => ({ reason: '' }), expected: 'required:bed' },
    { name: 'the same bed', body: () => ({ bed: bed('CARD 12 A').id }), expected: 'same_bed:bed' },
    { name: 'an occupied bed', body: () => ({ bed: bed('CARD 10 A').id }), expected: 'bed_not_free:bed' },
    { name: 'a bed out of service', body: () => ({ bed: bed('CARD 16 B').id }), expected: 'bed_not_free:bed' },
    { name: 'a reason over 255 characters', body: () => ({ bed: bed('CARD 10 B').id, reason: 'x'.repeat(256) }), expected: 'max_length:reason' },
  ];
  for (const { name, body, expected } of moveRefusals) {
    it(`refuses a move to ${name}`, async () => {
      assert.equal(await refusal(action('nurse', stayOf('Lefèvre').id, 'transfer', body())), expected);
      assert.equal(bed('CARD 12 A').status, 'occupied');
    });
  }

  it('moves a patient to a free bed of another department', async () => {
    const moved = await succeeded(action('nurse', stayOf('Lefèvre').id, 'transfer', { bed: bed('PED 6 1').id }));
    assert.deepEqual([moved.department_name, moved.room_number, moved.bed_label], ['Cardiologie', '6', '1']);
  });
});

describe('the demo ward', () => {
  it('names as attending doctor of each current stay a doctor who may read the patient’s record', async () => {
    const current = [...data().stays.values()].filter((stay) => stay.status === 'admitted' || stay.status === 'planned');
    assert.ok(current.some((stay) => stay.patient === patient('Lefèvre').id));
    for (const stay of current) {
      const doctor = [...data().accounts.values()].find((account) => account.doctor_id === stay.doctor)!;
      const records = await succeeded(call(doctor.username, 'GET', `/medical-records/?patient=${stay.patient}`));
      assert.equal(records.count, 1, `${doctor.username} on ${stay.number}`);
    }
  });
});

describe('the visitor desk', () => {
  const targets = async (search: string) =>
    (await succeeded(call('secretary', 'GET', `/visitors/targets/?search=${encodeURIComponent(search)}`))).admissions.map((row: { label: string }) => row.label);

  it('finds a patient admitted now, where the patient lies, and no longer once discharged', async () => {
    const stay = await succeeded(newStay({ bed: bed('CARD 10 B').id }));
    assert.deepEqual(await targets('Gueye'), ['Cardiologie — chambre 10, lit B']);
    await succeeded(action('nurse', stay.id, 'transfer', { bed: bed('PED 4 1').id }));
    assert.deepEqual(await targets('Gueye'), ['Pédiatrie — chambre 4, lit 1']);
    await succeeded(action('doctor', stay.id, 'discharge', { summary: '' }));
    assert.deepEqual(await targets('Gueye'), []);
    const visit = await call('secretary', 'POST', '/visitors/', { visitor_name: 'Adja Sy', visitor_type: 'patient_visit', purpose: 'Visite', visited_admission: stay.id });
    assert.equal(visit.json().code, 'unknown_visit_target');
  });
});

describe('the list of stays', () => {
  const cases: { name: string; query: () => string; expected: (stay: { status: string; patient_display: string }) => boolean; count?: number }[] = [
    { name: 'status', query: () => 'status=planned', expected: (stay) => stay.status === 'planned', count: 3 },
    { name: 'a name, accents aside', query: () => 'search=lefevre', expected: (stay) => stay.patient_display.startsWith('Pierre Lefèvre'), count: 1 },
    { name: 'the patient’s number', query: () => 'search=PAT-2026-00017', expected: (stay) => stay.patient_display.startsWith('Pierre Lefèvre'), count: 1 },
    { name: 'the stay’s number', query: () => `search=${stayOf('Faye').number}`, expected: (stay) => stay.patient_display.startsWith('Rokhaya Faye'), count: 1 },
    { name: 'patient and status', query: () => `patient=${patient('Thiam').id}&status=planned`, expected: (stay) => stay.patient_display.startsWith('Mame Diarra Thiam'), count: 1 },
  ];
  for (const { name, query, expected, count } of cases) {
    it(`filters by ${name}`, async () => {
      const page = await succeeded(call('accountant', 'GET', `${ADMISSIONS}?${query()}`));
      assert.equal(page.count, count);
      assert.ok(page.results.every(expected));
    });
  }

  it('lists the latest first and refuses an unknown status', async () => {
    const rows = (await succeeded(call('secretary', 'GET', `${ADMISSIONS}?page_size=100`))).results;
    for (let index = 1; index < rows.length; index++) assert.ok(rows[index - 1].created_at >= rows[index].created_at);
    assert.equal(await refusal(call('secretary', 'GET', `${ADMISSIONS}?status=open`)), 'invalid_choice:status');
  });
});

describe('one bed, one patient, also under concurrent requests', () => {
  // Signed in beforehand, so that neither request waits for a sign-in and both really run together.
  beforeEach(async () => {
    for (const username of ['doctor', 'doctor2', 'nurse']) await succeeded(call(username, 'GET', '/accounts/me/'));
  });

  it('gives a bed to one of two admissions sent together', async () => {
    const target = bed('CARD 10 B').id;
    const answers = await Promise.all([
      newStay({ bed: target }),
      call('doctor2', 'POST', ADMISSIONS, { patient: patient('Diallo').id, department: department('PED').id, reason: 'x', bed: target }),
    ]);
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [201, 400]);
    assert.equal(answers.find((answer) => answer.statusCode === 400)!.json().field, 'bed');
    assert.equal([...data().stays.values()].filter((stay) => stay.bed === target && stay.status === 'admitted').length, 1);
  });

  it('gives a patient one of two beds asked for together', async () => {
    // Fatoumata Camara has a planned stay: cancel it so she may be admitted anew.
    await succeeded(action('doctor2', stayOf('Camara').id, 'cancel'));
    const body = (ref: string) => ({ patient: patient('Camara').id, department: department('PED').id, reason: 'x', bed: bed(ref).id });
    const answers = await Promise.all([call('doctor2', 'POST', ADMISSIONS, body('PED 6 1')), call('doctor2', 'POST', ADMISSIONS, body('PED 6 2'))]);
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [201, 400]);
    assert.equal(answers.find((answer) => answer.statusCode === 400)!.json().field, 'patient');
    assert.deepEqual([bed('PED 6 1').status, bed('PED 6 2').status].sort(), ['free', 'occupied']);
  });

  it('moves one of two patients sent together to the same bed', async () => {
    const target = bed('CARD 10 B').id;
    const answers = await Promise.all([
      action('nurse', stayOf('Lefèvre').id, 'transfer', { bed: target }),
      action('doctor', stayOf('Sow').id, 'transfer', { bed: target }),
    ]);
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [200, 400]);
    assert.equal([...data().stays.values()].filter((stay) => stay.bed === target).length, 1);
  });

  it('discharges once when two discharges come together, billing the nights once', async () => {
    const stay = stayOf('Lefèvre');
    const answers = await Promise.all([action('doctor', stay.id, 'discharge', { summary: '' }), action('doctor', stay.id, 'discharge', { summary: '' })]);
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [200, 400]);
    const invoice = data().invoices.get(stay.invoice!)!;
    assert.equal(invoice.lines.filter((line) => line.kind === 'hospital_nights').length, 1);
  });
});

describe('a discharge bills the nights', () => {
  /** Admits Ousmane Gueye at `from`, discharges him at `to`, and answers the stay. */
  const stayFrom = async (from: string, to: string, ref = 'CARD 10 B') => {
    h.context.store.reset({ now: new Date(from) });
    // Without a draft of his own (the demo gives him one), so the discharge opens one holding its nights alone.
    for (const [id, invoice] of data().invoices) {
      if (invoice.patient === patient('Gueye').id && invoice.stage === 'draft') data().invoices.delete(id);
    }
    const stay = await succeeded(newStay({ bed: bed(ref).id }));
    pinClinicClock(new Date(to));
    return stay;
  };

  const nights: { from: string; to: string; nights: number }[] = [
    { from: '2026-03-11T23:59:00Z', to: '2026-03-12T00:00:00Z', nights: 1 },
    { from: '2026-03-11T00:00:00Z', to: '2026-03-11T23:59:59Z', nights: 0 },
    { from: '2026-03-09T10:00:00Z', to: '2026-03-12T09:00:00Z', nights: 3 },
  ];
  for (const { from, to, nights: expected } of nights) {
    it(`counts ${expected} from ${from} to ${to}`, async () => {
      const stay = await stayFrom(from, to);
      const before = data().invoices.size;
      const discharged = await succeeded(action('doctor', stay.id, 'discharge', { summary: '' }));
      assert.equal(discharged.nights, expected);
      if (expected === 0) {
        // No night, no line and no invoice.
        assert.deepEqual([discharged.invoice_number, data().invoices.size], [null, before]);
        return;
      }
      const invoice = await succeeded(call('accountant', 'GET', `/billing/${discharged.invoice}/`));
      assert.equal(invoice.number, discharged.invoice_number);
      assert.equal(invoice.status, 'draft');
      assert.deepEqual(
        invoice.lines.map((line: Record<string, unknown>) => [line.quantity, line.unit_price, line.line_total]),
        [[expected, '15000.00', `${15000 * expected}.00`]],
      );
      // 18 % VAT included in the total.
      assert.equal(invoice.total_amount, `${15000 * expected}.00`);
    });
  }

  it('bills by the type of the room left, at its rate on the day of the discharge', async () => {
    const stay = await stayFrom('2026-03-09T10:00:00Z', '2026-03-10T10:00:00Z', 'CARD 10 B');
    // From a double room into a single one: the single room's rate counts.
    await succeeded(action('nurse', stay.id, 'transfer', { bed: bed('PED 4 1').id }));
    h.context.store.clinic(1)!.inpatient_billing_mode = 'per_room_type';
    await succeeded(call('admin', 'PATCH', '/hospitalization/room-types/1/', { nightly_rate: '12345.50' }));
    const discharged = await succeeded(action('doctor', stay.id, 'discharge', { summary: '' }));
    const invoice = await succeeded(call('accountant', 'GET', `/billing/${discharged.invoice}/`));
    assert.deepEqual(invoice.lines.map((line: Record<string, unknown>) => [line.quantity, line.unit_price]), [[1, '12345.50']]);
  });

  it('bills the nights at 0 when the clinic never set its flat rate, so they still show', async () => {
    const stay = await stayFrom('2026-03-09T10:00:00Z', '2026-03-10T10:00:00Z');
    h.context.store.clinic(1)!.inpatient_nightly_rate = null;
    const discharged = await succeeded(action('doctor', stay.id, 'discharge', { summary: '' }));
    assert.equal(data().invoices.get(discharged.invoice)!.lines[0]!.unit_price, 0);
  });

  it('adds the nights to the patient’s latest draft, numbering it, and issuing keeps the number', async () => {
    // Adama Coulibaly has a draft dated today, not numbered yet.
    const draft = [...data().invoices.values()].filter((invoice) => invoice.patient === patient('Coulibaly').id && invoice.stage === 'draft').at(-1)!;
    assert.equal(draft.number, null);
    const lines = draft.lines.length;
    const body = { patient: patient('Coulibaly').id, department: department('MG').id, reason: 'Déshydratation', bed: bed('MG 22 B').id };
    const stay = await succeeded(call('docdesk', 'POST', ADMISSIONS, body));
    pinClinicClock(new Date('2026-03-13T08:00:00Z'));
    const discharged = await succeeded(action('docdesk', stay.id, 'discharge', { summary: '' }));
    assert.equal(discharged.invoice, draft.id);
    assert.equal(draft.lines.length, lines + 1);
    assert.match(discharged.invoice_number, /^FAC-2026-\d{5}$/);
    const issued = await succeeded(call('accountant', 'POST', `/billing/${draft.id}/issue/`, {}));
    assert.equal(issued.number, discharged.invoice_number);
    assert.equal((await succeeded(call('accountant', 'GET', `${ADMISSIONS}${stay.id}/`))).invoice_number, discharged.invoice_number);
  });
});

describe('care during a stay', () => {
  it('records a set of vital signs, answering temperature and weight as decimal text', async () => {
    const stay = stayOf('Lefèvre');
    const response = await action('nurse', stay.id, 'vitals', { temperature: 38, weight: 72.5, systolic: 120, diastolic: null });
    assert.equal(response.statusCode, 201, response.body);
    const set = response.json();
    assert.deepEqual(
      [set.temperature, set.weight, set.systolic, set.diastolic, set.pulse, set.recorded_by_display, set.recorded_at],
      ['38.0', '72.5', 120, null, null, 'Khady Diop', new Date(NOW).toISOString()],
    );
    const listed = await succeeded(call('doctor', 'GET', `${ADMISSIONS}${stay.id}/vitals/`));
    assert.ok(Array.isArray(listed));
    assert.equal(listed[0].id, set.id);
    for (let index = 1; index < listed.length; index++) assert.ok(listed[index - 1].recorded_at >= listed[index].recorded_at);
  });

  it('refuses a set out of bounds, naming the value, and saves none of it', async () => {
    const stay = stayOf('Lefèvre');
    const before = data().vitalSets.size;
    const response = await action('nurse', stay.id, 'vitals', { pulse: 80, temperature: 47 }, 'fr');
    assert.deepEqual(response.json(), { code: 'vital_out_of_range', field: 'temperature', message: 'Valeur hors des bornes plausibles (30 à 45 °C).' });
    assert.equal(data().vitalSets.size, before);
    const weight = await action('nurse', stay.id, 'vitals', { weight: 0.2 }, 'fr');
    assert.equal(weight.json().message, 'Valeur hors des bornes plausibles (0,3 à 500 kg).');
  });

  it('adds a note trimmed, refuses a blank one, and lists them newest first', async () => {
    const stay = stayOf('Lefèvre');
    assert.equal(await refusal(action('nurse', stay.id, 'notes', { note: ' \n ' })), 'required:note');
    pinClinicClock(new Date('2026-03-11T11:00:00Z'));
    const note = await succeeded(action('nurse', stay.id, 'notes', { note: '  <b>Agité</b>\ncalmé à 11 h  ' }));
    assert.equal(note.note, '<b>Agité</b>\ncalmé à 11 h');
    const listed = await succeeded(call('admin', 'GET', `${ADMISSIONS}${stay.id}/notes/`));
    assert.equal(listed[0].id, note.id);
    for (let index = 1; index < listed.length; index++) assert.ok(listed[index - 1].recorded_at >= listed[index].recorded_at);
  });

  it('records care on admitted stays only', async () => {
    for (const last of ['Thiam', 'Faye']) {
      assert.equal(await refusal(action('nurse', stayOf(last).id, 'vitals', { pulse: 80 })), 'stay_not_admitted:null');
      assert.equal(await refusal(action('nurse', stayOf(last).id, 'notes', { note: 'x' })), 'stay_not_admitted:null');
    }
  });
});

describe('the stay summary', () => {
  it('prints the facts, the bed history, the reason, the summary with its line breaks and the last vital signs', async () => {
    const stay = stayOf('Lefèvre');
    await succeeded(action('doctor', stay.id, 'transfer', { bed: bed('CARD 10 B').id, reason: 'Plus calme' }));
    await succeeded(action('nurse', stay.id, 'vitals', { temperature: 37.4, pulse: 76 }));
    await succeeded(action('doctor', stay.id, 'discharge', { summary: 'Première ligne.\nSeconde ligne 漢 ≥ 2.' }));
    const cases: [language: string, expected: string[]][] = [
      ['fr', ['Résumé de séjour', 'Pierre Lefèvre', stay.number, 'PAT-2026-00017', 'Sorti', 'Cardiologie · 12 — A', 'Cardiologie · 10 — B', 'Plus calme', 'Première ligne.', 'Seconde ligne \uFFFD ≥ 2.', 'Température', '37,4 °C', '76/min', 'Nuitées', '4']],
      ['en', ['Hospital stay summary', 'Discharged', 'Last vital signs', '37.4 °C', 'Nights']],
    ];
    for (const [language, expected] of cases) {
      const response = await call('doctor', 'GET', `${ADMISSIONS}${stay.id}/pdf/`, undefined, language);
      assert.equal(response.headers['content-type'], 'application/pdf');
      const text = (await pdfText(response.rawPayload)).pages.flat();
      for (const piece of expected) assert.ok(text.includes(piece), `${language}: "${piece}" in ${JSON.stringify(text)}`);
    }
  });

  it('prints a planned stay without a bed', async () => {
    const response = await call('admin', 'GET', `${ADMISSIONS}${stayOf('Thiam').id}/pdf/`);
    const text = (await pdfText(response.rawPayload)).pages.flat();
    assert.ok(text.includes('No bed taken.'));
    assert.ok(text.includes('No vital signs recorded.'));
  });
});
