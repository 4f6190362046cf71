import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { samePhone } from '../src/portal/activation.ts';
import { pinClinicClock } from '../src/shared/clinic-clock.ts';
import { API, bearer, standInForTests } from './helpers.ts';

const h = standInForTests({ now: '2026-03-11T10:30:00Z' });

const patient = (last: string) => [...h.context.store.data.patients.values()].find((candidate) => candidate.last_name === last)!;

/** Awa Diop as she would type herself: her record's number, phone and birth date. */
const awa = (fields: Record<string, unknown> = {}) => {
  const record = patient('Diop');
  return { patient_number: record.patient_number, phone: record.phone, date_of_birth: record.date_of_birth, ...fields };
};

function post(step: 'request' | 'verify', payload: Record<string, unknown>, headers: Record<string, string> = {}) {
  return h.app.inject({
    method: 'POST',
    url: `${API}/accounts/patient/activation/${step}/`,
    headers: { 'accept-language': 'en', ...headers },
    payload,
  });
}

async function mailedCode(email = 'awa.diop@exemple.sn'): Promise<string> {
  const response = await h.app.inject({ method: 'GET', url: `/__test__/activation-mail?email=${encodeURIComponent(email)}` });
  assert.equal(response.statusCode, 200, response.body);
  return response.json().code;
}

async function requested(fields: Record<string, unknown> = {}): Promise<string> {
  const response = await post('request', awa(fields));
  assert.equal(response.statusCode, 200, response.body);
  return mailedCode();
}

const credentials = (code: string, fields: Record<string, unknown> = {}) => awa({ code, username: 'awa', password: 'Baobab-2026', ...fields });

function refusal(response: { statusCode: number; json: () => { code: string; field: string | null } }, code: string, field: string | null = null) {
  assert.equal(response.statusCode, 400);
  assert.equal(response.json().code, code);
  assert.equal(response.json().field, field);
}

describe('which phone numbers match a recorded one', () => {
  const cases: { typed: string; recorded: string; matches: boolean }[] = [
    { typed: '+221 77 412 36 58', recorded: '+221 77 412 36 58', matches: true },
    { typed: '774123658', recorded: '+221 77 412 36 58', matches: true },
    { typed: '221774123658', recorded: '+221 77 412 36 58', matches: true },
    { typed: '00221 77-412-36-58', recorded: '+221 77 412 36 58', matches: true },
    { typed: '06 12 34 56 78', recorded: '+33 6 12 34 56 78', matches: true },
    { typed: '+33 612345678', recorded: '+33 6 12 34 56 78', matches: true },
    { typed: '612345678', recorded: '+33612345678', matches: true },
    { typed: '774123659', recorded: '+221 77 412 36 58', matches: false },
    // The wrong country code is no match, nor a part of the number.
    { typed: '+223 77 412 36 58', recorded: '+221 77 412 36 58', matches: false },
    { typed: '1774123658', recorded: '+221 77 412 36 58', matches: false },
    { typed: '3658', recorded: '+221 77 412 36 58', matches: false },
    { typed: '', recorded: '', matches: false },
  ];
  for (const { typed, recorded, matches } of cases) {
    it(`"${typed}" ${matches ? 'matches' : 'does not match'} "${recorded}"`, () => assert.equal(samePhone(typed, recorded), matches));
  }
});

describe('asking for a code', () => {
  it('mails a six-digit code to the record\'s address, and is public: a bearer header, even a bad one, is ignored', async () => {
    const response = await post('request', awa({ patient_number: ` ${awa().patient_number.toLowerCase()} ` }), bearer('not-a-token'));
    assert.equal(response.statusCode, 200, response.body);
    const mail = (await h.app.inject({ method: 'GET', url: '/__test__/activation-mail?email=AWA.DIOP@exemple.sn' })).json();
    assert.match(mail.code, /^\d{6}$/);
    assert.equal(mail.email, 'awa.diop@exemple.sn');
    assert.ok(mail.body.includes(mail.code));
    assert.equal(Date.parse(mail.expires_at) - Date.parse(mail.sent_at), 15 * 60_000);
  });

  const mismatches: { label: string; fields: () => Record<string, unknown> }[] = [
    { label: 'another number', fields: () => ({ patient_number: patient('Ndiaye').patient_number }) },
    { label: 'another phone', fields: () => ({ phone: '+221 77 000 00 00' }) },
    { label: 'another birth date', fields: () => ({ date_of_birth: '1988-04-13' }) },
    { label: "another patient's phone", fields: () => ({ phone: patient('Ndiaye').phone }) },
  ];
  for (const { label, fields } of mismatches) {
    it(`gives one message without a field for ${label}`, async () => {
      refusal(await post('request', awa(fields())), 'activation_no_match');
    });
  }

  it('refuses a deactivated patient as if unknown', async () => {
    patient('Diop').is_active = false;
    refusal(await post('request', awa()), 'activation_no_match');
  });

  const ownMessages: { label: string; prepare: () => void; code: string }[] = [
    { label: 'a record without an e-mail address', prepare: () => void (patient('Diop').email = ' '), code: 'activation_no_email' },
    { label: "a record whose address is another account's", prepare: () => void (patient('Diop').email = 'nurse@demo.korvel.test'), code: 'activation_email_taken' },
    { label: 'a record already activated', prepare: () => void (patient('Diop').account = 5), code: 'activation_done' },
  ];
  for (const { label, prepare, code } of ownMessages) {
    it(`says so for ${label}, in the request's language`, async () => {
      prepare();
      refusal(await post('request', awa()), code);
      const french = await post('request', awa(), { 'accept-language': 'fr-FR' });
      assert.notEqual(french.json().message, (await post('request', awa())).json().message);
    });
  }

  it('names a missing field', async () => {
    refusal(await post('request', awa({ phone: '' })), 'required', 'phone');
  });
});

describe('activating', () => {
  it('creates a patient account linked to the record, with its names, address and the request\'s language; sign-in is by that address', async () => {
    const code = await requested();
    const response = await post('verify', credentials(code), { 'accept-language': 'fr', ...bearer('stale') });
    assert.equal(response.statusCode, 201, response.body);
    const account = [...h.context.store.data.accounts.values()].find((candidate) => candidate.username === 'awa')!;
    assert.deepEqual(
      { roles: account.roles, email: account.email, names: [account.first_name, account.last_name], language: account.language },
      { roles: ['patient'], email: 'awa.diop@exemple.sn', names: ['Awa', 'Diop'], language: 'fr' },
    );
    assert.equal(patient('Diop').account, account.id);
    const signIn = await h.app.inject({ method: 'POST', url: `${API}/auth/token/`, payload: { email: 'awa.diop@exemple.sn', password: 'Baobab-2026' } });
    assert.equal(signIn.statusCode, 200);
    // The code is spent, and the record is now activated.
    refusal(await post('verify', credentials(code, { username: 'awa2' })), 'activation_done');
  });

  it('takes a code once only', async () => {
    const code = await requested();
    assert.equal((await post('verify', credentials(code))).statusCode, 201);
    // Even were the account removed and the record unlinked, the code stays spent.
    h.context.store.data.accounts.delete(patient('Diop').account!);
    patient('Diop').account = null;
    refusal(await post('verify', credentials(code, { username: 'awa-again' })), 'activation_code_invalid');
  });

  it('refuses a code after 15 minutes on the clinic clock, and takes it just before', async () => {
    const code = await requested();
    pinClinicClock(new Date('2026-03-11T10:44:59Z'));
    refusal(await post('verify', credentials(code, { password: 'short' })), 'password_too_short', 'password');
    pinClinicClock(new Date('2026-03-11T10:45:00Z'));
    refusal(await post('verify', credentials(code)), 'activation_code_invalid');
  });

  it('spends a code after five wrong tries', async () => {
    const code = await requested();
    const wrong = code === '000000' ? '111111' : '000000';
    for (let attempt = 1; attempt <= 4; attempt++) refusal(await post('verify', credentials(wrong)), 'activation_code_invalid');
    // Four wrong tries leave it usable: the password check comes after the code's.
    refusal(await post('verify', credentials(code, { password: '12345678901' })), 'password_entirely_numeric', 'password');
    refusal(await post('verify', credentials(wrong)), 'activation_code_invalid');
    refusal(await post('verify', credentials(code)), 'activation_code_invalid');
  });

  it('takes only the latest code: a new request replaces the earlier one', async () => {
    const first = await requested();
    let second = await requested();
    while (second === first) second = await requested();
    refusal(await post('verify', credentials(first)), 'activation_code_invalid');
    assert.equal((await post('verify', credentials(second))).statusCode, 201);
  });

  it("refuses a code mailed for another patient's record", async () => {
    const awaCode = await requested();
    const aminata = patient('Traoré');
    const identity = { patient_number: aminata.patient_number, phone: aminata.phone, date_of_birth: aminata.date_of_birth };
    do assert.equal((await post('request', identity)).statusCode, 200);
    while ((await mailedCode('aminata.traore@exemple.ml')) === awaCode);
    refusal(await post('verify', { ...identity, code: awaCode, username: 'aminata', password: 'Baobab-2026' }), 'activation_code_invalid');
  });

  const keptCode: { label: string; fields: Record<string, unknown>; code: string; field: string }[] = [
    { label: 'a username taken, case aside', fields: { username: 'DOCTOR' }, code: 'username_taken', field: 'username' },
    { label: 'a blank username', fields: { username: '   ' }, code: 'required', field: 'username' },
    { label: 'a short password', fields: { password: 'abc' }, code: 'password_too_short', field: 'password' },
    { label: 'a common password', fields: { password: 'Password1' }, code: 'password_too_common', field: 'password' },
  ];
  for (const { label, fields, code: refused, field } of keptCode) {
    it(`refuses ${label} and keeps the code for the corrected request`, async () => {
      const code = await requested();
      refusal(await post('verify', credentials(code, fields)), refused, field);
      assert.equal((await post('verify', credentials(code))).statusCode, 201);
    });
  }

  it('checks the identity again', async () => {
    const code = await requested();
    refusal(await post('verify', credentials(code, { date_of_birth: '1990-01-01' })), 'activation_no_match');
  });
});
