import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { assertScope, clinicalLookups } from './clinical-fixtures.ts';
import { standInForTests, succeeded } from './helpers.ts';

// A Wednesday, 10:30 in Dakar (UTC all year).
const NOW = '2026-03-11T10:30:00Z';

const h = standInForTests({ now: NOW });
const { call } = h;
const data = () => h.context.store.data;
const { doctorId, patientId, consultation } = clinicalLookups(data);

async function seenIds(username: string, query = ''): Promise<number[]> {
  const page = await succeeded(call(username, 'GET', `/consultations/?page_size=1000${query}`));
  return page.results.map((row: { id: number }) => row.id);
}

const body = (fields: Record<string, unknown> = {}) => ({
  patient: patientId('Mendy'),
  doctor: doctorId('doctor'),
  appointment: null,
  date: '2026-03-11T09:00:00.000Z',
  is_follow_up: false,
  chief_complaint: 'Toux',
  diagnosis: '',
  treatment_plan: '',
  ...fields,
});

describe('who sees which consultation', () => {
  // [patient, author, status] of seeded consultations.
  const cases: { label: string; record: [string, string, string]; seenBy: string[]; hiddenFrom: string[] }[] = [
    { label: "the demo doctor's own draft", record: ['Diop', 'doctor', 'draft'], seenBy: ['doctor', 'admin', 'admindoc'], hiddenFrom: ['doctor2', 'docdesk', 'mdiouf'] },
    { label: "the demo doctor's own completed one", record: ['Ndiaye', 'doctor', 'completed'], seenBy: ['doctor', 'admin'], hiddenFrom: ['docdesk', 'doctor2'] },
    { label: "a colleague's validated one on the demo doctor's patient", record: ['Diop', 'mdiouf', 'validated'], seenBy: ['doctor', 'mdiouf', 'admin', 'docdesk'], hiddenFrom: ['doctor2'] },
    { label: "a colleague's draft on the demo doctor's patient", record: ['Ndiaye', 'mdiouf', 'draft'], seenBy: ['mdiouf', 'admin'], hiddenFrom: ['doctor', 'docdesk'] },
    { label: "a colleague's completed one on the demo doctor's patient", record: ['Mendy', 'docdesk', 'completed'], seenBy: ['docdesk', 'admin'], hiddenFrom: ['doctor'] },
    { label: "a validated one on a patient the demo doctor does not treat", record: ['Martin', 'ygaye', 'validated'], seenBy: ['ygaye', 'docdesk', 'admin'], hiddenFrom: ['doctor', 'doctor2'] },
    { label: "a shared patient's validated one by the other doctor", record: ['Diallo', 'doctor2', 'validated'], seenBy: ['doctor', 'doctor2'], hiddenFrom: ['mdiouf'] },
  ];
  for (const { label, record, seenBy, hiddenFrom } of cases) {
    it(`${label}: listed and read by ${seenBy.join(', ')}; neither for ${hiddenFrom.join(', ')}`, async () => {
      await assertScope(call, 'consultations', consultation(...record).id, seenBy, hiddenFrom);
    });
  }

  it('opens the validated consultations of a patient to a doctor granted emergency access', async () => {
    const { id } = consultation('Martin', 'ygaye', 'validated');
    assert.ok(!(await seenIds('doctor')).includes(id));
    const number = data().patients.get(patientId('Martin'))!.patient_number;
    await succeeded(call('doctor', 'POST', '/patients/emergency-access/', { patient_number: number, reason: 'Malaise en salle d’attente' }));
    assert.ok((await seenIds('doctor')).includes(id));
  });

  for (const username of ['secretary', 'nurse', 'accountant', 'pharmacist', 'patient']) {
    it(`refuses the list and the records to ${username} with 403`, async () => {
      assert.equal((await call(username, 'GET', '/consultations/')).statusCode, 403);
      assert.equal((await call(username, 'GET', `/consultations/${consultation('Diop', 'doctor', 'draft').id}/`)).statusCode, 403);
      assert.equal((await call(username, 'POST', '/consultations/', body())).statusCode, 403);
    });
  }
});

describe('the consultation list', () => {
  it('puts the latest encounter first', async () => {
    const page = await succeeded(call('admin', 'GET', '/consultations/?page_size=1000'));
    const dates = page.results.map((row: { date: string }) => row.date);
    assert.deepEqual(dates, [...dates].sort().reverse());
    assert.equal(page.count, data().consultations.size);
  });

  const filters: { query: string; keeps: (row: { patient: number; status: string }) => boolean }[] = [
    { query: '&status=draft', keeps: (row) => row.status === 'draft' },
    { query: '&status=validated', keeps: (row) => row.status === 'validated' },
    { query: `&patient=${1}`, keeps: (row) => row.patient === 1 },
    // Names folded as for the patients: case and accents aside.
    { query: '&search=DIOP', keeps: (row) => row.patient === patientId('Diop') },
    { query: '&search=ouedraogo', keeps: (row) => row.patient === patientId('Ouédraogo') },
    { query: '&search=awa%20diop&status=draft', keeps: (row) => row.patient === patientId('Diop') && row.status === 'draft' },
    { query: `&search=${'PAT-2025-00004'.toLowerCase()}`, keeps: (row) => data().patients.get(row.patient)!.patient_number === 'PAT-2025-00004' },
  ];
  for (const { query, keeps } of filters) {
    it(`filters ${query.slice(1)}`, async () => {
      const all = (await succeeded(call('admin', 'GET', '/consultations/?page_size=1000'))).results;
      const expected = all.filter(keeps).map((row: { id: number }) => row.id);
      assert.deepEqual(await seenIds('admin', query), expected);
    });
  }

  it('refuses an unknown status with 400 on the parameter', async () => {
    const response = await call('admin', 'GET', '/consultations/?status=closed');
    assert.deepEqual([response.statusCode, response.json().field], [400, 'status']);
  });
});

describe('writing a consultation', () => {
  it('creates a draft, keeps the moment sent, and updates it', async () => {
    // 00:30 in Paris on January 15 is the 14th in UTC.
    const created = await succeeded(call('doctor', 'POST', '/consultations/', body({ date: '2025-01-14T23:30:00.000Z', is_follow_up: true })));
    assert.equal(created.status, 'draft');
    assert.equal(created.date, '2025-01-14T23:30:00.000Z');
    assert.equal(created.doctor_display, 'Dr Mamadou Ndiaye');
    assert.equal(created.patient_display, 'Jean-Baptiste Mendy');
    const edited = await succeeded(call('doctor', 'PUT', `/consultations/${created.id}/`, body({ date: '2025-01-15T00:30:00+01:00', diagnosis: '  Bronchite  ' })));
    assert.equal(edited.date, '2025-01-14T23:30:00.000Z');
    // Texts are kept as typed.
    assert.equal(edited.diagnosis, '  Bronchite  ');
    assert.deepEqual(await succeeded(call('doctor', 'GET', `/consultations/${created.id}/`)), edited);
  });

  it('lets an administrator write in any doctor’s name, an inactive one included', async () => {
    for (const username of ['admin', 'admindoc']) {
      const created = await succeeded(call(username, 'POST', '/consultations/', body({ doctor: doctorId('akebe') })));
      assert.equal(created.doctor, doctorId('akebe'));
    }
  });

  const refusals: { label: string; username?: string; fields: () => Record<string, unknown>; field: string; code: string }[] = [
    { label: 'no patient', fields: () => ({ patient: null }), field: 'patient', code: 'required' },
    { label: 'a patient the doctor does not treat', fields: () => ({ patient: patientId('Martin') }), field: 'patient', code: 'invalid_choice' },
    { label: 'no doctor', fields: () => ({ doctor: null }), field: 'doctor', code: 'required' },
    { label: "a colleague's name", fields: () => ({ doctor: doctorId('doctor2') }), field: 'doctor', code: 'not_own_name' },
    { label: 'a doctor who does not exist', username: 'admin', fields: () => ({ doctor: 99 }), field: 'doctor', code: 'invalid_choice' },
    { label: 'no date', fields: () => ({ date: '' }), field: 'date', code: 'required' },
    { label: 'a date without its zone', fields: () => ({ date: '2026-03-11T09:00:00' }), field: 'date', code: 'invalid_datetime' },
    { label: 'a day that does not exist', fields: () => ({ date: '2026-02-30T09:00:00Z' }), field: 'date', code: 'invalid_datetime' },
    { label: 'a follow-up flag that is no yes/no', fields: () => ({ is_follow_up: 'yes' }), field: 'is_follow_up', code: 'invalid' },
    { label: 'a text that is no text', fields: () => ({ diagnosis: 12 }), field: 'diagnosis', code: 'invalid' },
    {
      label: "another patient's appointment",
      fields: () => ({ appointment: [...data().appointments.values()].find((a) => a.patient !== patientId('Mendy'))!.id }),
      field: 'appointment',
      code: 'not_patients_appointment',
    },
  ];
  for (const { label, username = 'doctor', fields, field, code } of refusals) {
    it(`refuses ${label} with 400 on ${field}`, async () => {
      const before = data().consultations.size;
      const response = await call(username, 'POST', '/consultations/', body(fields()));
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().field, response.json().code], [field, code]);
      assert.equal(data().consultations.size, before);
    });
  }

  it('keeps the patient of a consultation that has prescriptions, and lets one without any move', async () => {
    const prescribed = consultation('Ndiaye', 'doctor', 'completed');
    const texts = { chief_complaint: 'Palpitations', diagnosis: 'Extrasystoles', treatment_plan: 'Holter' };
    const response = await call('doctor', 'PUT', `/consultations/${prescribed.id}/`, body({ ...texts, patient: patientId('Diop'), date: prescribed.date }));
    assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, 'patient', 'consultation_has_prescriptions']);
    assert.equal(data().consultations.get(prescribed.id)!.patient, patientId('Ndiaye'));
    const bare = consultation('Mendy', 'doctor', 'draft');
    assert.equal((await succeeded(call('doctor', 'PUT', `/consultations/${bare.id}/`, body({ patient: patientId('Diop') })))).patient, patientId('Diop'));
  });

  it("answers 403 to a doctor changing a colleague's consultation", async () => {
    const { id } = consultation('Diop', 'mdiouf', 'validated');
    assert.equal((await call('doctor', 'PUT', `/consultations/${id}/`, body({ patient: patientId('Diop') }))).statusCode, 403);
    assert.equal((await call('doctor', 'PATCH', `/consultations/${id}/`, { status: 'completed' })).statusCode, 403);
  });
});

describe('the consultation workflow', () => {
  const draftWith = async (texts: Record<string, string>) =>
    (await succeeded(call('doctor', 'POST', '/consultations/', body({ chief_complaint: 'Toux', diagnosis: 'Bronchite', treatment_plan: 'Repos', ...texts })))).id as number;
  const patch = (id: number, status: string, language = 'en') => call('doctor', 'PATCH', `/consultations/${id}/`, { status }, language);

  it('goes draft → completed → validated, then refuses every change in the request’s language', async () => {
    const id = await draftWith({});
    assert.equal((await succeeded(patch(id, 'completed'))).status, 'completed');
    assert.equal((await succeeded(patch(id, 'validated'))).status, 'validated');
    for (const [language, message] of [
      ['fr', 'Cette consultation est validée et ne peut plus être modifiée.'],
      ['en', 'This consultation is finalized and can no longer be edited.'],
    ]) {
      for (const response of [await patch(id, 'completed', language), await call('doctor', 'PUT', `/consultations/${id}/`, body(), language)]) {
        assert.equal(response.statusCode, 400);
        assert.deepEqual(response.json(), { code: 'consultation_locked', message, field: null });
      }
    }
    assert.equal(data().consultations.get(id)!.chief_complaint, 'Toux');
  });

  const moves: { label: string; from: string[]; to: string; code: string; field: string }[] = [
    { label: 'skipping completion', from: [], to: 'validated', code: 'consultation_transition', field: 'status' },
    { label: 'going back to draft', from: ['completed'], to: 'draft', code: 'consultation_transition', field: 'status' },
    { label: 'completing twice', from: ['completed'], to: 'completed', code: 'consultation_transition', field: 'status' },
    { label: 'an unknown status', from: [], to: 'closed', code: 'invalid_choice', field: 'status' },
  ];
  for (const { label, from, to, code, field } of moves) {
    it(`refuses ${label}`, async () => {
      const id = await draftWith({});
      for (const step of from) await succeeded(patch(id, step));
      const response = await patch(id, to);
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().code, response.json().field], [code, field]);
    });
  }

  for (const [field, language, message] of [
    ['chief_complaint', 'fr', 'Motif, diagnostic et plan de traitement sont requis pour une consultation terminée.'],
    ['diagnosis', 'en', 'A completed consultation needs its chief complaint, diagnosis and treatment plan.'],
    ['treatment_plan', 'en', 'A completed consultation needs its chief complaint, diagnosis and treatment plan.'],
  ]) {
    it(`completes only with the three texts: a blank ${field} is refused (${language}), here and in an update once completed`, async () => {
      const id = await draftWith({ [field!]: '   ' });
      const response = await patch(id, 'completed', language);
      assert.equal(response.statusCode, 400);
      assert.deepEqual(response.json(), { code: 'text_required_to_complete', message, field });
      assert.equal(data().consultations.get(id)!.status, 'draft');

      const complete = await draftWith({});
      await succeeded(patch(complete, 'completed'));
      const emptied = await call('doctor', 'PUT', `/consultations/${complete}/`, body({ chief_complaint: 'Toux', diagnosis: 'Bronchite', treatment_plan: 'Repos', [field!]: '' }));
      assert.deepEqual([emptied.statusCode, emptied.json().field], [400, field]);
    });
  }
});
