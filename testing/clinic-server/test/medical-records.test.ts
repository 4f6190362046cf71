import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { standInForTests, succeeded } from './helpers.ts';

const h = standInForTests({ now: '2026-03-11T10:30:00Z' });
const { call } = h;
const data = () => h.context.store.data;
const patientId = (last: string) => [...data().patients.values()].find((patient) => patient.last_name === last)!.id;
const recordOf = (last: string) => [...data().medicalRecords.values()].find((record) => record.patient === patientId(last))!;
const accountId = (username: string) => [...data().accounts.values()].find((account) => account.username === username)!.id;

type Row = { id: number; patient: number; patient_display: string; allergies: string };
const list = async (username: string, query = ''): Promise<Row[]> =>
  (await succeeded(call(username, 'GET', `/medical-records/?page_size=1000${query}`))).results;

describe('who reads the medical records', () => {
  for (const { username, status, list } of [
    { username: 'doctor', status: 200 },
    { username: 'docdesk', status: 200 },
    { username: 'admindoc', status: 200 },
    { username: 'admin', status: 403 },
    { username: 'secretary', status: 403 },
    // A patient's account lists its own record only (see the portal's tests), and opens no other call.
    { username: 'patient', status: 403, list: 200 },
  ] as { username: string; status: number; list?: number }[]) {
    it(`${status === 200 ? 'opens them' : 'answers 403'} to ${username}`, async () => {
      const id = recordOf('Diop').id;
      assert.equal((await call(username, 'GET', '/medical-records/')).statusCode, list ?? status);
      assert.equal((await call(username, 'GET', `/medical-records/${id}/`)).statusCode, status);
      const texts = { allergies: '', medical_history: '', observations: '' };
      assert.equal((await call(username, 'PUT', `/medical-records/${id}/`, texts)).statusCode, status);
    });
  }

  it('opens to a nurse, read only, the records of the patients lying in a bed while they do', async () => {
    const inBed = [...data().stays.values()].filter((stay) => stay.status === 'admitted').map((stay) => stay.patient);
    assert.deepEqual((await list('nurse')).map((row) => row.patient).sort((a, b) => a - b), inBed.sort((a, b) => a - b));
    const lefevre = recordOf('Lefèvre').id;
    const texts = { allergies: '', medical_history: '', observations: '' };
    const cases: [method: 'GET' | 'PUT', id: number, status: number][] = [
      ['GET', lefevre, 200],
      ['PUT', lefevre, 403],
      // Not in a bed: planned, or never admitted.
      ['GET', recordOf('Camara').id, 404],
      ['GET', recordOf('Diop').id, 404],
    ];
    for (const [method, id, status] of cases) {
      assert.equal((await call('nurse', method, `/medical-records/${id}/`, method === 'PUT' ? texts : undefined)).statusCode, status, `${method} ${id}`);
    }
    // Discharged, the patient's record closes to the nurse again.
    const stay = [...data().stays.values()].find((candidate) => candidate.patient === patientId('Lefèvre') && candidate.status === 'admitted')!;
    await succeeded(call('doctor', 'POST', `/hospitalization/admissions/${stay.id}/discharge/`, { summary: '' }));
    assert.equal((await call('nurse', 'GET', `/medical-records/${lefevre}/`)).statusCode, 404);
  });

  it('scopes a doctor to the patients he or she treats, plus an emergency access', async () => {
    const treated = [...data().patients.values()].filter((patient) => patient.doctors.includes(1)).map((patient) => patient.id);
    assert.deepEqual((await list('doctor')).map((row) => row.patient).sort((a, b) => a - b), treated.sort((a, b) => a - b));
    const martin = recordOf('Martin').id;
    assert.equal((await call('doctor', 'GET', `/medical-records/${martin}/`)).statusCode, 404);
    await succeeded(call('doctor', 'POST', '/patients/emergency-access/', { patient_number: data().patients.get(patientId('Martin'))!.patient_number, reason: 'Arrivée aux urgences' }));
    assert.equal((await call('doctor', 'GET', `/medical-records/${martin}/`)).statusCode, 200);
    // A doctor who also keeps the desk sees the whole clinic, as for the patients.
    assert.equal((await list('docdesk')).length, data().patients.size);
  });
});

describe('the medical record list', () => {
  it('filters by patient and by search, in the order of the patient list', async () => {
    assert.deepEqual((await list('docdesk', `&patient=${patientId('Diop')}`)).map((row) => row.patient_display), ['Awa Diop']);
    assert.deepEqual((await list('docdesk', '&search=keita')).map((row) => row.patient_display), ['Seydou Keïta']);
    assert.deepEqual((await list('docdesk', '&search=PAT-2025-00002')).map((row) => row.patient_display), ['Cheikh Ndiaye']);
    const names = (await list('docdesk')).map((row) => row.patient_display.split(' ').at(-1)!);
    assert.deepEqual(names.slice(0, 3), ['Ba', 'Badiane', 'Bernard']);
  });

  it('answers the record with its patient and its three texts', async () => {
    const [awa] = await list('doctor', `&patient=${patientId('Diop')}`);
    assert.deepEqual(Object.keys(awa!).sort(), ['allergies', 'id', 'medical_history', 'observations', 'patient', 'patient_display']);
    assert.match(awa!.allergies, /Pénicilline/);
  });
});

describe('reading and writing one record', () => {
  it('writes each opening to the audit journal, not the list', async () => {
    const id = recordOf('Diop').id;
    // The journal already holds the seeded history, and sign-ins write to it too: only the records' entries from here on count.
    const since = data().auditEntries.length;
    const added = () => data().auditEntries.slice(since).filter((entry) => entry.model_name === 'MedicalRecord');
    await list('doctor');
    assert.deepEqual(added(), []);
    await succeeded(call('doctor', 'GET', `/medical-records/${id}/`));
    await succeeded(call('docdesk', 'GET', `/medical-records/${id}/`));
    assert.deepEqual(
      added().map(({ user, action, model_name, object_id, created_at }) => ({ user, action, model_name, object_id, created_at })),
      ['doctor', 'docdesk'].map((username) => ({ user: accountId(username), action: 'view', model_name: 'MedicalRecord', object_id: id, created_at: '2026-03-11T10:30:00.000Z' })),
    );
    // A refused reading leaves no entry.
    await call('doctor', 'GET', `/medical-records/${recordOf('Martin').id}/`);
    assert.equal(added().length, 2);
  });

  it('stores the three texts as sent, blanks and empty ones included', async () => {
    const id = recordOf('Diop').id;
    const texts = { allergies: '', medical_history: '  HTA\n', observations: 'Suivi ' };
    await succeeded(call('doctor', 'PUT', `/medical-records/${id}/`, texts));
    const { allergies, medical_history, observations } = await succeeded(call('doctor', 'GET', `/medical-records/${id}/`));
    assert.deepEqual({ allergies, medical_history, observations }, texts);
  });

  for (const { label, body, field, code } of [
    { label: 'a missing text', body: { allergies: 'Iode', medical_history: 'HTA' }, field: 'observations', code: 'required' },
    { label: 'a null text', body: { allergies: null, medical_history: 'HTA', observations: '' }, field: 'allergies', code: 'required' },
    { label: 'a text that is no text', body: { allergies: 'Iode', medical_history: ['HTA'], observations: '' }, field: 'medical_history', code: 'invalid' },
  ]) {
    it(`refuses ${label} with 400 and keeps what is stored`, async () => {
      const record = recordOf('Diop');
      const stored = { ...record };
      const response = await call('doctor', 'PUT', `/medical-records/${record.id}/`, body);
      assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, field, code]);
      assert.deepEqual(recordOf('Diop'), stored);
    });
  }
});
