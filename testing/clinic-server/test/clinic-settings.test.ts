import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { API, bearer, signIn, standInForTests } from './helpers.ts';

const h = standInForTests();
const { call } = h;
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);
const SVG = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>');

async function patch(parts: [string, string | { bytes: Buffer; type: string }][], username = 'admin') {
  const form = new FormData();
  for (const [name, value] of parts) {
    if (typeof value === 'string') form.append(name, value);
    else form.append(name, new Blob([new Uint8Array(value.bytes)], { type: value.type }), 'logo');
  }
  const session = await signIn(h.app, username);
  return h.app.inject({ method: 'PATCH', url: `${API}/clinics/1/`, headers: { ...bearer(session.access), 'accept-language': 'en' }, payload: form });
}

describe('the clinic settings', () => {
  it('takes every part the settings page sends, and the user’s rate follows', async () => {
    const response = await patch([
      ['country', 'CI'],
      ['phone', '+2250707070707'],
      ['locale', 'en'],
      ['currency', 'EUR'],
      ['inpatient_billing_mode', 'per_room_type'],
      ['inpatient_nightly_rate', '12500.5'],
      ['vat_enabled', 'true'],
      ['vat_rate', '0.1925'],
    ]);
    assert.equal(response.statusCode, 200, response.body);
    const clinic = response.json();
    assert.deepEqual(
      [clinic.country, clinic.phone, clinic.locale, clinic.currency, clinic.inpatient_billing_mode, clinic.inpatient_nightly_rate, clinic.vat_enabled, clinic.vat_rate],
      ['CI', '+2250707070707', 'en', 'EUR', 'per_room_type', '12500.50', true, '0.1925'],
    );
    const user = (await signIn(h.app, 'accountant')).user;
    assert.deepEqual([user.clinic_currency, user.clinic_vat_rate], ['EUR', '0.1925']);
  });

  it('keeps what is not sent; VAT off makes the user’s rate 0.0000 and keeps the stored one', async () => {
    const clinic = (await patch([['vat_enabled', 'false']])).json();
    assert.deepEqual([clinic.vat_enabled, clinic.vat_rate, clinic.country, clinic.currency], [false, '0.1800', 'SN', 'XOF']);
    assert.equal((await signIn(h.app, 'accountant')).user.clinic_vat_rate, '0.0000');
  });

  const refusals: { part: [string, string]; field: string }[] = [
    { part: ['country', 'ZZ'], field: 'country' },
    { part: ['country', 'Senegal'], field: 'country' },
    { part: ['phone', '77 123 45 67'], field: 'phone' },
    { part: ['locale', 'de'], field: 'locale' },
    { part: ['currency', 'JPY'], field: 'currency' },
    { part: ['inpatient_billing_mode', 'daily'], field: 'inpatient_billing_mode' },
    { part: ['inpatient_nightly_rate', '-5'], field: 'inpatient_nightly_rate' },
    { part: ['vat_enabled', 'yes'], field: 'vat_enabled' },
    { part: ['vat_rate', '0'], field: 'vat_rate' },
    { part: ['vat_rate', '1.0000'], field: 'vat_rate' },
    { part: ['vat_rate', '0.18001'], field: 'vat_rate' },
    { part: ['vat_rate', 'abc'], field: 'vat_rate' },
  ];
  for (const { part, field } of refusals) {
    it(`refuses ${part[0]} = "${part[1]}" on ${field}, changing nothing else`, async () => {
      const response = await patch([['currency', 'EUR'], part]);
      assert.deepEqual([response.statusCode, response.json().field], [400, field], response.body);
      assert.equal(h.context.store.clinic(1)!.currency, 'XOF');
    });
  }

  it('gives each logo a new address, the last file of a field winning', async () => {
    const other = Buffer.concat([PNG, Buffer.from('second')]);
    const clinic = (await patch([['logo_print', { bytes: PNG, type: 'image/png' }], ['logo_print', { bytes: other, type: 'image/png' }], ['favicon', { bytes: PNG, type: 'image/png' }]])).json();
    assert.match(clinic.logo_print, /\/media\/clinics\/1\/logo-print-[0-9a-f]+\.png$/);
    assert.notEqual(clinic.logo_print, clinic.favicon);
    const served = await h.app.inject({ method: 'GET', url: new URL(clinic.logo_print).pathname });
    assert.deepEqual(served.rawPayload, other);
    const again = (await patch([['logo_print', { bytes: PNG, type: 'image/png' }]])).json();
    assert.notEqual(again.logo_print, clinic.logo_print);
    assert.equal((await h.app.inject({ method: 'GET', url: new URL(clinic.logo_print).pathname })).statusCode, 404);
  });

  it('refuses a logo that is no raster image, such as an SVG with a script', async () => {
    const response = await patch([['logo_light', { bytes: SVG, type: 'image/svg+xml' }]]);
    assert.deepEqual([response.statusCode, response.json().field], [400, 'logo_light']);
    assert.match(h.context.store.clinic(1)!.logo_light!, /logo-light\.svg$/);
  });

  it('answers another clinic with 404', async () => {
    const response = await call('admin', 'PATCH', '/clinics/2/', { currency: 'EUR' });
    assert.equal(response.statusCode, 404);
  });
});

describe('registering a clinic', () => {
  const BODY = {
    clinic_name: 'Clinique du Fleuve',
    clinic_email: '',
    clinic_phone: '+221771234567',
    clinic_country: 'SN',
    username: 'fleuve-admin',
    email: 'direction@fleuve.test',
    first_name: 'Seynabou',
    last_name: 'Ka',
    password: 'Fleuve-2026!',
    accept_terms: true,
    is_doctor: false,
    doctor_specialty: 'Pédiatrie',
    doctor_professional_number: '',
  };
  const register = (body: object, language = 'fr') =>
    h.app.inject({ method: 'POST', url: `${API}/accounts/clinics/register/`, headers: { 'accept-language': language }, payload: body });

  it('creates the clinic and its administrator, signed in at once, without a doctor profile for a filled specialty alone', async () => {
    const response = await register(BODY);
    assert.equal(response.statusCode, 201, response.body);
    assert.ok(!response.body.includes(BODY.password));
    const { access, refresh, user } = response.json();
    assert.ok(access && refresh);
    assert.deepEqual([user.roles, user.doctor_id, user.clinic_currency, user.clinic_vat_rate], [['clinic_admin'], null, 'XOF', '0.0000']);
    const clinic = await h.app.inject({ method: 'GET', url: `${API}/clinics/${user.clinic}/`, headers: bearer(access) });
    assert.deepEqual([clinic.json().name, clinic.json().phone, clinic.json().country, clinic.json().locale], ['Clinique du Fleuve', '+221771234567', 'SN', 'fr']);
  });

  it('sees only its own clinic: empty lists, its own staff, its own journal', async () => {
    const { access, user } = (await register({ ...BODY, is_doctor: true, doctor_professional_number: 'ONMS-7777' })).json();
    const get = async (url: string) => {
      const response = await h.app.inject({ method: 'GET', url: `${API}${url}`, headers: bearer(access) });
      assert.equal(response.statusCode, 200, `${url}: ${response.body}`);
      return response.json();
    };
    for (const url of ['/patients/', '/appointments/', '/departments/', '/billing/', '/payments/', '/consultations/', '/visitors/']) {
      assert.equal((await get(url)).count, 0, url);
    }
    assert.deepEqual((await get('/accounts/staff/')).results.map((member: { id: number }) => member.id), [user.id]);
    const doctors = await get('/doctors/');
    assert.deepEqual(doctors.results.map((doctor: { id: number; specialty: string }) => [doctor.id, doctor.specialty]), [[user.doctor_id, 'Pédiatrie']]);
    const journal = await get('/audit-log/');
    assert.deepEqual(
      journal.results.map((entry: { action: string; model_name: string }) => `${entry.action} ${entry.model_name}`),
      ['login User', 'create Doctor', 'create User', 'create Clinic'],
    );
    for (const url of ['/clinics/1/', '/patients/1/', '/departments/1/', `/accounts/staff/1/`]) {
      const response = await h.app.inject({ method: 'GET', url: `${API}${url}`, headers: bearer(access) });
      assert.equal(response.statusCode, 404, url);
    }
  });

  const refusals = [
    { change: { clinic_name: ' ' }, field: 'clinic_name' },
    { change: { clinic_email: 'nope' }, field: 'clinic_email' },
    { change: { clinic_phone: '771234567' }, field: 'clinic_phone' },
    { change: { clinic_country: 'XX' }, field: 'clinic_country' },
    { change: { username: 'admin' }, field: 'username' },
    { change: { email: 'admin@demo.korvel.test' }, field: 'email' },
    { change: { password: 'korvel' }, field: 'password' },
    { change: { accept_terms: false }, field: 'accept_terms' },
    { change: { is_doctor: true, doctor_specialty: '   ' }, field: 'doctor_specialty' },
    { change: { is_doctor: true, doctor_professional_number: '' }, field: 'doctor_professional_number' },
  ];
  for (const { change, field } of refusals) {
    it(`refuses ${JSON.stringify(change)} on ${field}, creating nothing`, async () => {
      const clinics = h.context.store.data.clinics.size;
      const accounts = h.context.store.data.accounts.size;
      const response = await register({ ...BODY, ...change }, 'en');
      assert.deepEqual([response.statusCode, response.json().field], [400, field], response.body);
      assert.deepEqual([h.context.store.data.clinics.size, h.context.store.data.accounts.size], [clinics, accounts]);
    });
  }

  it('words the terms refusal as the registration page does', async () => {
    const response = await register({ ...BODY, accept_terms: false });
    assert.equal(response.json().message, "Vous devez accepter les conditions d'utilisation pour créer votre clinique.");
  });
});
