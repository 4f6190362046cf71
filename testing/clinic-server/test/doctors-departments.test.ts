import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { API, bearer, me, signIn, standInForTests, succeeded } from './helpers.ts';

const tokens = new Map<string, string>();
const h = standInForTests();

async function get(url: string, username = 'secretary') {
  // Sessions survive a reset: accounts keep their ids.
  if (!tokens.has(username)) tokens.set(username, (await signIn(h.app, username)).access);
  return h.app.inject({ method: 'GET', url: `${API}${url}`, headers: { ...bearer(tokens.get(username)!), 'accept-language': 'en' } });
}

async function page(url: string, username?: string) {
  const response = await get(url, username);
  assert.equal(response.statusCode, 200, response.body);
  return response.json();
}

const departmentNames = async (query: string) => (await page(`/departments/${query}`)).results.map((row: { name: string }) => row.name);
const doctorNames = async (query: string) =>
  (await page(`/doctors/${query}`)).results.map((row: { user: { first_name: string; last_name: string } }) => `${row.user.first_name} ${row.user.last_name}`);

describe('departments', () => {
  it('answers each department with its fields', async () => {
    const first = (await page('/departments/')).results[0];
    assert.deepEqual(first, {
      id: 1,
      name: 'Cardiologie',
      code: 'CARD',
      department_type: 'medical',
      description: 'Consultations et suivi cardiaques.',
      status: 'active',
    });
    assert.deepEqual(await page('/departments/1/'), first);
  });

  const filters = [
    { query: '', names: ['Cardiologie', 'Maternité', 'Médecine générale', 'Pédiatrie', 'Radiologie', 'Services administratifs', 'Stérilisation'] },
    { query: '?status=active', names: ['Cardiologie', 'Médecine générale', 'Pédiatrie', 'Services administratifs', 'Stérilisation'] },
    { query: '?status=inactive', names: ['Radiologie'] },
    { query: '?status=archived', names: ['Maternité'] },
    // The pickers that ask `is_active` get what those asking `status=active` get.
    { query: '?is_active=true', names: ['Cardiologie', 'Médecine générale', 'Pédiatrie', 'Services administratifs', 'Stérilisation'] },
    { query: '?is_active=false', names: ['Maternité', 'Radiologie'] },
    { query: '?status=', names: ['Cardiologie', 'Maternité', 'Médecine générale', 'Pédiatrie', 'Radiologie', 'Services administratifs', 'Stérilisation'] },
    { query: '?search=medecine', names: ['Médecine générale'] },
    { query: '?search=rad', names: ['Radiologie'] },
    { query: '?search=card&status=inactive', names: [] },
  ];
  for (const { query, names } of filters) {
    it(`lists ${query || 'every department'}`, async () => assert.deepEqual(await departmentNames(query), names));
  }

  for (const query of ['?status=closed', '?is_active=yes']) {
    it(`refuses ${query} with 400 on its parameter`, async () => {
      const response = await get(`/departments/${query}`);
      assert.equal(response.statusCode, 400);
      assert.equal(response.json().field, query.slice(1, query.indexOf('=')));
    });
  }
});

describe('doctors', () => {
  it('answers the demo doctor first, in Cardiologie, with its account', async () => {
    const doctor = await page('/doctors/1/');
    const account = (await signIn(h.app, 'doctor')).user;
    assert.deepEqual(doctor, {
      id: 1,
      user: { id: account.id, username: 'doctor', first_name: 'Mamadou', last_name: 'Ndiaye', email: 'doctor@demo.korvel.test', photo: null },
      department: 1,
      professional_number: 'ONMS-1042',
      specialty: 'Cardiologie',
      phone: '+221 77 610 20 30',
      is_active: true,
    });
    assert.equal(account.doctor_id, 1);
  });

  const filters = [
    { query: '', names: ['Rama Diagne', 'Marième Diouf', 'Youssou Gaye', 'Astou Kébé', 'Mamadou Ndiaye', 'Omar Sané', 'Abdou Karim Sy', 'Oumar Thiam'] },
    { query: '?is_active=true', names: ['Rama Diagne', 'Marième Diouf', 'Youssou Gaye', 'Mamadou Ndiaye', 'Omar Sané', 'Abdou Karim Sy', 'Oumar Thiam'] },
    { query: '?is_active=false', names: ['Astou Kébé'] },
    { query: '?department=1', names: ['Marième Diouf', 'Mamadou Ndiaye'] },
    { query: '?department=1&is_active=true&page_size=100', names: ['Marième Diouf', 'Mamadou Ndiaye'] },
    { query: '?department=99', names: [] },
    { query: '?search=pediatrie', names: ['Rama Diagne'] },
    { query: '?search=kebe', names: ['Astou Kébé'] },
    { query: '?search=ONMS-5007', names: ['Youssou Gaye'] },
    { query: '?search=77%20610', names: ['Mamadou Ndiaye'] },
  ];
  for (const { query, names } of filters) {
    it(`lists ${query || 'every doctor'}`, async () => assert.deepEqual(await doctorNames(query), names));
  }

  it('keeps a doctor without department', async () => {
    const gaye = (await page('/doctors/?search=gaye')).results[0];
    assert.equal(gaye.department, null);
  });

  it('pages the list', async () => {
    const first = await page('/doctors/?page_size=4');
    assert.equal(first.count, 8);
    assert.equal(first.results.length, 4);
    assert.equal((await page('/doctors/?page_size=4&page=2')).results.length, 4);
    assert.equal((await get('/doctors/?page_size=4&page=3')).statusCode, 404);
  });

  it('refuses a department that is not an id with 400', async () => {
    const response = await get('/doctors/?department=cardio');
    assert.equal(response.statusCode, 400);
    assert.equal(response.json().field, 'department');
  });
});

describe('who reads departments and doctors', () => {
  const readers = ['admin', 'doctor', 'accountant', 'pharmacist', 'labtech', 'nurse', 'secretary', 'docdesk'];
  const calls = ['/departments/', '/departments/2/', '/doctors/', '/doctors/2/'];
  for (const url of calls) {
    it(`${url}: every staff role reads it; no role, no read`, async () => {
      for (const username of readers) assert.equal((await get(url, username)).statusCode, 200, username);
      assert.equal((await get(url, 'noroles')).statusCode, 403);
    });
  }

  for (const url of ['/departments/99/', '/departments/abc/', '/doctors/99/', '/doctors/abc/']) {
    it(`answers ${url} with 404`, async () => assert.equal((await get(url)).statusCode, 404));
  }

  it('answers nothing of another clinic', async () => {
    h.context.store.data.departments.get(2)!.clinic = 2;
    h.context.store.data.doctors.get(2)!.clinic = 2;
    assert.equal((await get('/departments/2/')).statusCode, 404);
    assert.equal((await get('/doctors/2/')).statusCode, 404);
    assert.equal((await page('/departments/')).count, 6);
    assert.equal((await page('/doctors/')).count, 7);
  });
});

describe('the doctor accounts', () => {
  const accounts = [
    { username: 'doctor2', roles: ['doctor'], doctor_id: 2, patients: ['Moussa Diallo', 'Fatoumata Camara', 'Dieynaba Kane', 'Astou Seck'] },
    { username: 'docdesk', roles: ['doctor', 'secretary'], doctor_id: 3, patients: null },
    { username: 'admindoc', roles: ['clinic_admin', 'doctor'], doctor_id: 7, patients: null },
  ];
  for (const { username, roles, doctor_id, patients } of accounts) {
    it(`${username} signs in as ${roles.join(' and ')} and sees ${patients ? 'the patients treated' : 'every patient'}`, async () => {
      const session = await signIn(h.app, username);
      assert.deepEqual([session.user.roles, session.user.doctor_id], [roles, doctor_id]);
      const list = await page('/patients/?page_size=100', username);
      if (patients === null) assert.equal(list.count, 38);
      else assert.deepEqual(list.results.map((row: { first_name: string; last_name: string }) => `${row.first_name} ${row.last_name}`).sort(), [...patients].sort());
    });
  }

  it('leaves the first ten accounts on their ids, and the demo doctor on its patients', async () => {
    const ids = Object.fromEntries([...h.context.store.data.accounts.values()].map((account) => [account.username, account.id]));
    assert.deepEqual(
      ['admin', 'doctor', 'accountant', 'pharmacist', 'labtech', 'nurse', 'secretary', 'patient', 'manager', 'noroles'].map((name) => ids[name]),
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
    );
    assert.equal((await page('/patients/', 'doctor')).count, 11);
  });
});

describe("the user's VAT rate", () => {
  const cases = [
    { vat_enabled: true, vat_rate: '0.1800', expected: '0.1800' },
    { vat_enabled: false, vat_rate: '0.1800', expected: '0.0000' },
    { vat_enabled: true, vat_rate: '0.0550', expected: '0.0550' },
  ];
  for (const { vat_enabled, vat_rate, expected } of cases) {
    it(`is ${expected} while VAT is ${vat_enabled ? 'on' : 'off'} at ${vat_rate}`, async () => {
      Object.assign(h.context.store.clinic(1)!, { vat_enabled, vat_rate });
      const session = await signIn(h.app, 'accountant');
      assert.equal(session.user.clinic_vat_rate, expected);
      assert.equal((await me(h.app, session.access)).json().clinic_vat_rate, expected);
    });
  }
});

describe('changing departments', () => {
  const { call } = h;
  const NEW = { name: 'Urgences', code: 'URG', department_type: 'medical', description: '' };

  it('creates an active department, and a code is the clinic’s once, case aside', async () => {
    const created = await call('admin', 'POST', '/departments/', NEW);
    assert.equal(created.statusCode, 201, created.body);
    assert.equal(created.json().status, 'active');
    const twice = await call('admin', 'POST', '/departments/', { ...NEW, name: 'Urgences bis', code: 'urg' });
    assert.deepEqual([twice.statusCode, twice.json().field, twice.json().code], [400, 'code', 'department_code_taken']);
    // Archived departments keep their code too.
    assert.equal((await call('admin', 'POST', '/departments/', { ...NEW, code: 'MAT' })).statusCode, 400);
  });

  const limits = [
    { field: 'name', length: 150, status: 201 },
    { field: 'name', length: 151, status: 400 },
    { field: 'code', length: 30, status: 201 },
    { field: 'code', length: 31, status: 400 },
  ];
  for (const { field, length, status } of limits) {
    it(`answers a ${field} of ${length} characters with ${status}`, async () => {
      const response = await call('admin', 'POST', '/departments/', { ...NEW, [field]: 'X'.repeat(length) });
      assert.equal(response.statusCode, status, response.body);
      if (status === 400) assert.equal(response.json().field, field);
    });
  }

  // Department 1 is active, 4 inactive, 5 archived.
  const moves = [
    { id: 1, action: 'deactivate', status: 200, after: 'inactive' },
    { id: 4, action: 'activate', status: 200, after: 'active' },
    { id: 4, action: 'archive', status: 200, after: 'archived' },
    { id: 5, action: 'activate', status: 400, after: 'archived' },
    { id: 5, action: 'deactivate', status: 400, after: 'archived' },
    { id: 5, action: 'restore', status: 200, after: 'active' },
  ];
  for (const { id, action, status, after } of moves) {
    it(`${action} on department ${id} answers ${status}, leaving it ${after}`, async () => {
      const response = await call('admin', 'POST', `/departments/${id}/${action}/`, {});
      assert.equal(response.statusCode, status, response.body);
      assert.equal(h.context.store.data.departments.get(id)!.status, after);
    });
  }

  it('restores an archived department to the status it had', async () => {
    await succeeded(call('admin', 'POST', '/departments/4/archive/', {}));
    assert.equal((await succeeded(call('admin', 'POST', '/departments/4/restore/', {}))).status, 'inactive');
  });

  it('refuses to edit an archived department, and edits another', async () => {
    const refused = await call('admin', 'PATCH', '/departments/5/', { name: 'Maternité et néonatologie' });
    assert.deepEqual([refused.statusCode, refused.json().code], [400, 'department_archived']);
    const changed = await succeeded(call('admin', 'PATCH', '/departments/1/', { ...NEW, code: 'card' }));
    assert.deepEqual([changed.name, changed.code, changed.status], ['Urgences', 'card', 'active']);
  });
});

describe('changing doctors', () => {
  const { call } = h;
  const NEW = {
    username: 'adiallo',
    email: 'adiallo@demo.korvel.test',
    first_name: 'Alioune',
    last_name: 'Diallo',
    password: 'Teranga-2026',
    department: 2,
    professional_number: 'ONMS-9001',
    specialty: 'Pédiatrie',
    phone: '+221 77 000 00 00 ',
  };
  const accountOf = (username: string) => [...h.context.store.data.accounts.values()].find((account) => account.username === username)!;

  it('creates the account and its profile, whose id is the account’s doctor_id', async () => {
    const created = await call('admin', 'POST', '/doctors/', NEW);
    assert.equal(created.statusCode, 201, created.body);
    const doctor = created.json();
    assert.deepEqual([doctor.user.username, doctor.department, doctor.phone, doctor.is_active], ['adiallo', 2, NEW.phone, true]);
    assert.ok(!created.body.includes(NEW.password));
    const session = await signIn(h.app, 'adiallo', NEW.password);
    assert.deepEqual([session.user.roles, session.user.doctor_id], [['doctor'], doctor.id]);
  });

  const refusals = [
    { change: { specialty: '  ' }, field: 'specialty' },
    { change: { professional_number: '' }, field: 'professional_number' },
    { change: { department: 5 }, field: 'department' },
    { change: { department: 99 }, field: 'department' },
    { change: { username: 'doctor' }, field: 'username' },
    { change: { password: 'password' }, field: 'password' },
  ];
  for (const { change, field } of refusals) {
    it(`refuses ${JSON.stringify(change)} on ${field}, creating neither account nor profile`, async () => {
      const accounts = h.context.store.data.accounts.size;
      const response = await call('admin', 'POST', '/doctors/', { ...NEW, ...change });
      assert.deepEqual([response.statusCode, response.json().field], [400, field]);
      assert.equal(h.context.store.data.accounts.size, accounts);
      assert.equal(h.context.store.data.doctors.size, 8);
    });
  }

  it('puts the four profile fields, trimmed, and keeps a department archived since', async () => {
    h.context.store.data.departments.get(1)!.status = 'archived';
    const changed = await succeeded(call('admin', 'PUT', '/doctors/1/', { department: 1, professional_number: ' ONMS-1042 ', specialty: 'Cardiologie interventionnelle', phone: '' }));
    assert.deepEqual([changed.department, changed.professional_number, changed.specialty, changed.phone], [1, 'ONMS-1042', 'Cardiologie interventionnelle', '']);
    const none = await succeeded(call('admin', 'PUT', '/doctors/1/', { department: null, professional_number: 'ONMS-1042', specialty: 'Cardiologie', phone: '' }));
    assert.equal(none.department, null);
  });

  it('deactivates softly: the profile stays, inactive', async () => {
    assert.equal((await call('admin', 'DELETE', '/doctors/2/')).statusCode, 204);
    assert.equal((await page('/doctors/2/')).is_active, false);
    assert.ok((await doctorNames('?is_active=false')).includes('Rama Diagne'));
  });

  it('gives an administrator a profile from the staff: roles kept, doctor added', async () => {
    const admin = accountOf('admin');
    const created = await call('admin', 'POST', '/doctors/from-staff/', { user: admin.id, specialty: ' Médecine générale ', professional_number: 'ONMS-9100', department: null, phone: '' });
    assert.equal(created.statusCode, 201, created.body);
    assert.equal(created.json().specialty, 'Médecine générale');
    const user = (await me(h.app, (await signIn(h.app, 'admin')).access)).json();
    assert.deepEqual([user.roles, user.doctor_id], [['clinic_admin', 'doctor'], created.json().id]);
  });

  const fromStaffRefusals = [
    { name: 'a doctor', username: 'doctor', code: 'already_doctor' },
    { name: 'an inactive account', username: 'ltoure', code: 'account_inactive' },
    { name: 'a patient', username: 'patient', code: 'unknown_account' },
  ];
  for (const { name, username, code } of fromStaffRefusals) {
    it(`refuses a profile for ${name} with 400 ${code} on user`, async () => {
      const response = await call('admin', 'POST', '/doctors/from-staff/', { user: accountOf(username).id, specialty: 'X', professional_number: 'Y', department: null, phone: '' });
      assert.deepEqual([response.statusCode, response.json().field, response.json().code], [400, 'user', code]);
    });
  }
});
