import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { LightMyRequestResponse } from 'fastify';
import { PDFDocument } from 'pdf-lib';
import { createDraft, issueInvoice } from '../src/billing/invoices.ts';
import { API, bearer, harness, signIn, standInForTests } from './helpers.ts';

const tokens = new Map<string, string>();
const h = standInForTests();

async function as(username: string): Promise<Record<string, string>> {
  // Sessions survive a reset: accounts keep their ids.
  if (!tokens.has(username)) tokens.set(username, (await signIn(h.app, username)).access);
  return bearer(tokens.get(username)!);
}

async function call(
  username: string,
  method: 'GET' | 'POST' | 'PUT' | 'DELETE',
  url: string,
  payload?: unknown,
  language = 'en',
): Promise<LightMyRequestResponse> {
  return h.app.inject({
    method,
    url: `${API}${url}`,
    headers: { ...(await as(username)), 'accept-language': language },
    ...(payload === undefined ? {} : { payload: payload as object }),
  });
}

const BODY = {
  first_name: 'Adja',
  last_name: 'Sy',
  phone: '+221 77 123 45 67',
  email: '',
  date_of_birth: '1990-05-17',
  gender: 'female',
  blood_type: 'unknown',
  national_id: '',
};

function patientByName(last: string) {
  return [...h.context.store.data.patients.values()].find((patient) => patient.last_name === last)!;
}

describe('who may do what', () => {
  const awa = () => patientByName('Diop').id;
  const routes: { label: string; method: 'GET' | 'POST' | 'PUT' | 'DELETE'; url: () => string; payload?: unknown; allowed: string[] }[] = [
    { label: 'list', method: 'GET', url: () => '/patients/', allowed: ['admin', 'secretary', 'accountant', 'doctor', 'nurse', 'pharmacist', 'labtech'] },
    { label: 'create', method: 'POST', url: () => '/patients/', payload: BODY, allowed: ['admin', 'secretary'] },
    { label: 'update', method: 'PUT', url: () => `/patients/${awa()}/`, payload: BODY, allowed: ['admin', 'secretary'] },
    { label: 'deactivate', method: 'DELETE', url: () => `/patients/${awa()}/`, allowed: ['admin'] },
    { label: 'reactivate', method: 'POST', url: () => `/patients/${awa()}/reactivate/`, payload: {}, allowed: ['admin'] },
    { label: 'statement', method: 'GET', url: () => `/patients/${awa()}/statement-pdf/`, allowed: ['admin', 'secretary', 'accountant', 'manager'] },
    { label: 'export', method: 'GET', url: () => '/patients/export/', allowed: ['admin', 'secretary', 'accountant', 'doctor', 'nurse'] },
    {
      label: 'emergency access',
      method: 'POST',
      url: () => '/patients/emergency-access/',
      payload: { patient_number: 'PAT-2025-00003', reason: 'Malaise à la consultation' },
      allowed: ['doctor'],
    },
  ];
  for (const route of routes) {
    for (const username of ['admin', 'secretary', 'accountant', 'doctor', 'nurse', 'patient']) {
      const expected = route.allowed.includes(username);
      it(`${route.label} is ${expected ? 'open' : 'refused'} to ${username}`, async () => {
        const response = await call(username, route.method, route.url(), route.payload);
        if (expected) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('the list', () => {
  async function names(query: string, username = 'admin'): Promise<{ count: number; names: string[] }> {
    const response = await call(username, 'GET', `/patients/${query}`);
    assert.equal(response.statusCode, 200, response.body);
    const page = response.json();
    return { count: page.count, names: page.results.map((row: { first_name: string; last_name: string }) => `${row.first_name} ${row.last_name}`) };
  }

  const searches = [
    { query: '?search=keita', found: ['Seydou Keïta'], why: 'ignores accents and case' },
    { query: '?search=PAT-2025-00002', found: ['Cheikh Ndiaye'], why: 'finds a patient number' },
    { query: '?search=77%20412', found: ['Awa Diop'], why: 'finds phone digits typed with blanks' },
    { query: '?search=awa%20diop', found: ['Awa Diop'], why: 'needs every word' },
    { query: '?search=%20%20', found: null, why: 'takes blanks as no search' },
    { query: '?search=diop&gender=male', found: [], why: 'applies the gender too' },
  ];
  for (const { query, found, why } of searches) {
    it(`search ${why}`, async () => {
      const result = await names(query);
      if (found === null) assert.equal(result.count, h.context.store.data.patients.size);
      else assert.deepEqual(result.names, found);
    });
  }

  it('pages by 20, ordered by last name, and keeps inactive patients', async () => {
    const first = await names('?page=1');
    const second = await names('?page=2');
    assert.equal(first.count, 38);
    assert.equal(first.names.length, 20);
    assert.equal(second.names.length, 18);
    assert.deepEqual(first.names.slice(0, 2), ['Khadija Ba', 'Alioune Badiane']);
    assert.ok([...first.names, ...second.names].includes('Seydou Keïta'), 'an inactive patient stays listed');
  });

  it('gives a doctor only the patients he treats', async () => {
    const own = await names('?page_size=100', 'doctor');
    assert.equal(own.count, 11);
    assert.ok(!own.names.includes('Aminata Traoré'));
    assert.equal((await call('doctor', 'GET', `/patients/${patientByName('Traoré').id}/`)).statusCode, 404);
  });

  it('gives the whole list to a doctor who is also a secretary', async () => {
    const doctor = [...h.context.store.data.accounts.values()].find((account) => account.username === 'doctor')!;
    doctor.roles.push('secretary');
    assert.equal((await names('', 'doctor')).count, 38);
  });
});

describe('emergency access', () => {
  const cases = [
    { label: 'a reason of 9 characters', body: { patient_number: 'PAT-2025-00003', reason: '123456789' }, field: 'reason' },
    { label: 'a missing reason', body: { patient_number: 'PAT-2025-00003', reason: '' }, field: 'reason' },
    { label: 'a missing number', body: { patient_number: '', reason: 'Douleur thoracique aiguë' }, field: 'patient_number' },
    { label: 'an unknown number', body: { patient_number: 'PAT-2025-99999', reason: 'Douleur thoracique aiguë' }, field: 'patient_number' },
  ];
  for (const { label, body, field } of cases) {
    it(`refuses ${label} on ${field}`, async () => {
      const response = await call('doctor', 'POST', '/patients/emergency-access/', body);
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().field, field);
    });
  }

  it('opens the record for 24 hours, answering the number as the clinic writes it', async () => {
    const traore = patientByName('Traoré');
    const response = await call('doctor', 'POST', '/patients/emergency-access/', { patient_number: ' pat-2025-00003 ', reason: '1234567 90' });
    assert.equal(response.statusCode, 200, response.body);
    assert.equal(response.json().patient_number, 'PAT-2025-00003');
    assert.equal((await call('doctor', 'GET', `/patients/${traore.id}/`)).statusCode, 200);
    const search = (await call('doctor', 'GET', '/patients/?search=PAT-2025-00003')).json();
    assert.equal(search.count, 1);

    const [grant] = h.context.store.data.emergencyGrants;
    assert.equal(grant!.reason, '1234567 90');
    grant!.expires_at = Date.now() - 1;
    assert.equal((await call('doctor', 'GET', `/patients/${traore.id}/`)).statusCode, 404);
  });
});

describe('creating and editing', () => {
  it('numbers a new patient after the last one of the clinic and answers the whole record', async () => {
    const response = await call('secretary', 'POST', '/patients/', BODY);
    assert.equal(response.statusCode, 201, response.body);
    const saved = response.json();
    assert.equal(saved.patient_number, `PAT-${new Date().getUTCFullYear()}-00039`);
    assert.deepEqual(Object.keys(saved).sort(), [
      'blood_type', 'created_at', 'date_of_birth', 'email', 'first_name', 'gender', 'id', 'is_active', 'last_name',
      'national_id', 'patient_number', 'phone', 'photo', 'portal_email_conflict',
    ]);
    const second = (await call('secretary', 'POST', '/patients/', { ...BODY, first_name: 'Binta' })).json();
    assert.equal(second.patient_number, `PAT-${new Date().getUTCFullYear()}-00040`);
  });

  it('gives every patient one medical record, opened empty at registration', async () => {
    const saved = (await call('secretary', 'POST', '/patients/', BODY)).json();
    const { patients, medicalRecords } = h.context.store.data;
    const recordsOf = (id: number) => [...medicalRecords.values()].filter((record) => record.patient === id);
    for (const patient of patients.values()) assert.equal(recordsOf(patient.id).length, 1, patient.last_name);
    const [record] = recordsOf(saved.id);
    assert.deepEqual(
      { clinic: record!.clinic, allergies: record!.allergies, medical_history: record!.medical_history, observations: record!.observations },
      { clinic: 1, allergies: '', medical_history: '', observations: '' },
    );
  });

  const refusals = [
    { label: 'no first name', change: { first_name: '' }, field: 'first_name', code: 'required' },
    { label: 'no phone', change: { phone: undefined }, field: 'phone', code: 'required' },
    { label: 'a date that does not exist', change: { date_of_birth: '2023-02-29' }, field: 'date_of_birth', code: 'invalid_date' },
    { label: 'a birth date after today', change: { date_of_birth: '2999-01-01' }, field: 'date_of_birth', code: 'date_in_future' },
    { label: 'an unknown gender', change: { gender: 'robot' }, field: 'gender', code: 'invalid_choice' },
    { label: 'an unknown blood type', change: { blood_type: 'C+' }, field: 'blood_type', code: 'invalid_choice' },
    { label: 'a malformed e-mail', change: { email: 'awa@' }, field: 'email', code: 'invalid_email' },
    { label: 'a national ID of another patient, written otherwise', change: { national_id: '2751198801234' }, field: 'national_id', code: 'duplicate_national_id' },
  ];
  for (const { label, change, field, code } of refusals) {
    it(`refuses ${label}, naming ${field}`, async () => {
      const response = await call('secretary', 'POST', '/patients/', { ...BODY, ...change }, 'fr');
      assert.equal(response.statusCode, 400);
      const body = response.json();
      assert.deepEqual([body.field, body.code], [field, code]);
      assert.equal(typeof body.message, 'string');
    });
  }

  it('says in both languages why a national ID is refused', async () => {
    const messages = await Promise.all(
      ['fr', 'en'].map(async (language) =>
        (await call('secretary', 'POST', '/patients/', { ...BODY, national_id: '2 751 1988 01234' }, language)).json().message,
      ),
    );
    assert.deepEqual(messages, [
      "Un patient avec ce numéro de pièce d'identité existe déjà.",
      'A patient with this national ID number already exists.',
    ]);
  });

  it('lets a patient keep his own national ID on update', async () => {
    const awa = patientByName('Diop');
    const response = await call('secretary', 'PUT', `/patients/${awa.id}/`, { ...BODY, national_id: awa.national_id });
    assert.equal(response.statusCode, 200, response.body);
    assert.equal(response.json().first_name, 'Adja');
  });

  const conflicts = [
    { label: "a staff member's address", last: 'Fall', email: undefined, conflict: true },
    { label: "the patient's own portal address", last: 'Gueye', email: undefined, conflict: false },
    { label: "another account's address, typed in capitals", last: 'Diop', email: ' ADMIN@demo.korvel.test', conflict: true },
    { label: 'an address of no account', last: 'Diop', email: 'awa.diop@exemple.sn', conflict: false },
  ];
  for (const { label, last, email, conflict } of conflicts) {
    it(`reports ${label} as ${conflict ? 'a' : 'no'} portal conflict`, async () => {
      const patient = patientByName(last);
      const response =
        email === undefined
          ? await call('admin', 'GET', `/patients/${patient.id}/`)
          : await call('admin', 'PUT', `/patients/${patient.id}/`, { ...BODY, email });
      assert.equal(response.json().portal_email_conflict, conflict, response.body);
    });
  }

  it('deactivates and reactivates', async () => {
    const awa = patientByName('Diop');
    assert.equal((await call('admin', 'DELETE', `/patients/${awa.id}/`)).statusCode, 204);
    assert.equal((await call('admin', 'GET', `/patients/${awa.id}/`)).json().is_active, false);
    const back = await call('admin', 'POST', `/patients/${awa.id}/reactivate/`, {});
    assert.equal(back.json().is_active, true);
  });
});

describe('photos', () => {
  const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);

  async function upload(consent: string | null) {
    const form = new FormData();
    form.append('photo', new Blob([new Uint8Array(PNG)], { type: 'image/png' }), 'photo.png');
    if (consent !== null) form.append('consent', consent);
    return h.app.inject({
      method: 'POST',
      url: `${API}/patients/${patientByName('Diop').id}/photo/`,
      headers: await as('secretary'),
      payload: form,
    });
  }

  for (const consent of [null, 'false']) {
    it(`refuses a photo with consent ${consent ?? 'missing'}`, async () => {
      const response = await upload(consent);
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().field, 'consent');
    });
  }

  it('stores a photo with consent and removes it', async () => {
    const response = await upload('true');
    assert.equal(response.statusCode, 200, response.body);
    const address = new URL(response.json().photo);
    const image = await h.app.inject({ method: 'GET', url: address.pathname });
    assert.deepEqual(image.rawPayload, PNG);

    const removed = await call('secretary', 'DELETE', `/patients/${patientByName('Diop').id}/photo/`);
    assert.equal(removed.statusCode, 204);
    assert.equal((await h.app.inject({ method: 'GET', url: address.pathname })).statusCode, 404);
  });
});

describe('documents', () => {
  function csvRows(response: LightMyRequestResponse): string[] {
    const text = response.rawPayload.toString('utf8');
    assert.ok(text.startsWith('\uFEFF'), 'a byte-order mark for spreadsheet programs');
    return text.slice(1).split('\r\n').filter(Boolean);
  }

  it('exports every visible patient, whatever the query', async () => {
    const response = await call('secretary', 'GET', '/patients/export/?gender=male&search=diop');
    assert.equal(response.statusCode, 200);
    assert.match(String(response.headers['content-type']), /^text\/csv/);
    const rows = csvRows(response);
    assert.equal(rows[0], 'patient_number,last_name,first_name,date_of_birth,gender,phone,email,blood_type,national_id,is_active,created_at');
    assert.equal(rows.length, 1 + 38);
    assert.ok(rows.includes('PAT-2025-00001,Diop,Awa,1988-04-12,female,+221 77 412 36 58,awa.diop@exemple.sn,O+,2 751 1988 01234,true,2025-01-03T09:30:00.000Z'));
    assert.equal(csvRows(await call('doctor', 'GET', '/patients/export/')).length, 1 + 11);
  });

  const hostile = [
    { first: '=HYPERLINK("http://x","y")', cell: `"'=HYPERLINK(""http://x"",""y"")"` },
    { first: 'Awa, dite "Petite"', cell: '"Awa, dite ""Petite"""' },
    { first: '-1+2', cell: "'-1+2" },
  ];
  for (const { first, cell } of hostile) {
    it(`writes the name ${first} as plain text`, async () => {
      patientByName('Diop').first_name = first;
      const rows = csvRows(await call('admin', 'GET', '/patients/export/'));
      assert.ok(rows.some((row) => row.includes(`,Diop,${cell},`)), rows.find((row) => row.includes(',Diop,')));
    });
  }

  for (const { language, title } of [
    { language: 'fr', title: 'Relevé de compte PAT-2025-00001' },
    { language: 'en', title: 'Account statement PAT-2025-00001' },
  ]) {
    it(`makes a real PDF statement in ${language}`, async () => {
      const response = await call('accountant', 'GET', `/patients/${patientByName('Diop').id}/statement-pdf/`, undefined, language);
      assert.equal(response.statusCode, 200);
      assert.equal(response.headers['content-type'], 'application/pdf');
      assert.equal(response.rawPayload.subarray(0, 5).toString(), '%PDF-');
      const pdf = await PDFDocument.load(response.rawPayload);
      assert.equal(pdf.getTitle(), title);
      assert.equal(pdf.getPageCount(), 1);
    });
  }

  it('carries a long history over several pages, and prints names the fonts lack', async () => {
    const awa = patientByName('Diop');
    awa.last_name = 'Diop-Ŋom 陈';
    const { data } = h.context.store;
    for (let i = 0; i < 80; i++) {
      const lines = [{ kind: 'service' as const, description: 'Consultation', quantity: 1, unit_price: 100000 }];
      issueInvoice(data, createDraft(data, { clinic: data.clinics.get(1)!, patient: awa.id, issue_date: '2026-02-01', lines }), '2026-02-01');
    }
    const response = await call('secretary', 'GET', `/patients/${awa.id}/statement-pdf/`);
    assert.equal(response.statusCode, 200, response.body);
    assert.ok((await PDFDocument.load(response.rawPayload)).getPageCount() >= 3);
  });
});

describe('the benchmark seed', () => {
  it('adds generated patients up to SEED_PATIENTS, the same ones on every start', async () => {
    const big = await harness({ seedPatients: 10_000 });
    const again = await harness({ seedPatients: 10_000 });
    try {
      const { patients } = big.context.store.data;
      assert.equal(patients.size, 10_000);
      assert.deepEqual(patients.get(9_999), again.context.store.data.patients.get(9_999));
      assert.equal(patients.get(1)!.last_name, 'Diop');
      const numbers = new Set([...patients.values()].map((patient) => patient.patient_number));
      assert.equal(numbers.size, 10_000);
    } finally {
      await Promise.all([big.app.close(), again.app.close()]);
    }
  });
});
