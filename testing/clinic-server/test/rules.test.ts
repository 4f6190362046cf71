import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { Account, Role } from '../src/model/accounts.ts';
import { seedPatients } from '../src/patients/seed.ts';
import { ApiFailure, translate } from '../src/shared/errors.ts';
import { hashPassword } from '../src/shared/passwords.ts';
import { addAccount, bySearch, nextId, restrictedToOwnPatients } from '../src/shared/rules.ts';

describe('search', () => {
  const rows = [
    { name: 'Jean Barski', number: 'PAT-2025-00001', phone: '+221 77 412 36 58' },
    { name: 'Seydou Keïta', number: 'PAT-2025-00002', phone: '+223 76 22 11 09' },
    { name: 'Aïcha Konaté', number: 'PAT-2026-00003', phone: '(225) 05-44-33-22-11' },
    { name: 'Barsk1x Test', number: 'PAT-2026-00004', phone: '' },
  ];
  const search = (query: string) =>
    bySearch(rows, query, (row) => ({ texts: [row.name, row.number], phones: [row.phone] })).map((row) => row.name);

  const cases: { query: string; found: string[]; why: string }[] = [
    { query: 'keita', found: ['Seydou Keïta'], why: 'ignores accents' },
    { query: 'KONATÉ', found: ['Aïcha Konaté'], why: 'ignores case and accents of the query' },
    { query: 'aicha konate', found: ['Aïcha Konaté'], why: 'finds every word' },
    { query: 'aicha diop', found: [], why: 'needs every word' },
    { query: 'Barsk1x', found: ['Barsk1x Test'], why: 'reads a name holding a digit as a name, not as phone digits' },
    { query: 'k1', found: ['Barsk1x Test'], why: 'never matches the digits of a word with letters against phones' },
    { query: '77 412', found: ['Jean Barski'], why: 'matches a phone typed with blanks' },
    { query: '+223', found: ['Seydou Keïta'], why: 'matches a calling code' },
    { query: '(225)', found: ['Aïcha Konaté'], why: 'reads parentheses as phone writing' },
    { query: '44-33', found: ['Aïcha Konaté'], why: 'reads hyphens between digits as phone writing' },
    { query: '4433', found: ['Aïcha Konaté'], why: 'finds digits across the blanks and hyphens of the stored phone' },
    { query: '00002', found: ['Seydou Keïta'], why: 'lets a phone-like word find a number among the texts' },
    { query: 'PAT-2026', found: ['Aïcha Konaté', 'Barsk1x Test'], why: 'matches a record number as text' },
    { query: 'barski 412', found: ['Jean Barski'], why: 'mixes a name and phone digits' },
    { query: '   ', found: rows.map((row) => row.name), why: 'takes blanks as no search' },
    { query: '()', found: [], why: 'treats phone punctuation without digits as text' },
  ];
  for (const { query, found, why } of cases) {
    it(`"${query}" ${why}`, () => assert.deepEqual(search(query), found));
  }
});

describe('texts with placeholders', () => {
  const cases: { lang: 'fr' | 'en'; params: Record<string, string>; text: string }[] = [
    { lang: 'fr', params: { email: 'a@b.sn' }, text: "Un compte utilise déjà l'adresse a@b.sn." },
    { lang: 'en', params: { email: 'a@b.sn' }, text: 'An account already uses the address a@b.sn.' },
    // A value is inserted as written, never read as a pattern.
    { lang: 'en', params: { email: '$&{email}' }, text: 'An account already uses the address $&{email}.' },
    { lang: 'en', params: {}, text: 'An account already uses the address {email}.' },
  ];
  for (const { lang, params, text } of cases) {
    it(`fills ${JSON.stringify(params)} in ${lang}`, () => assert.equal(translate('email_taken', lang, params), text));
  }
});

function draft(username: string, email: string): Omit<Account, 'id'> {
  return {
    username,
    email,
    first_name: '',
    last_name: '',
    photo: null,
    roles: ['secretary'],
    language: 'fr',
    clinic: 1,
    doctor_id: null,
    is_active: true,
    password: hashPassword('x-password'),
  };
}

describe('adding an account', () => {
  const taken = ['awa@clinic.sn', 'AWA@Clinic.SN', '  awa@clinic.sn '];
  for (const email of taken) {
    it(`refuses "${email}" when another account holds the address`, () => {
      const accounts = new Map<number, Account>();
      addAccount(accounts, draft('awa', 'awa@clinic.sn'));
      assert.throws(
        () => addAccount(accounts, draft('other', email)),
        (error: unknown) => {
          assert.ok(error instanceof ApiFailure);
          assert.equal(error.status, 400);
          assert.deepEqual(error.body('fr'), {
            code: 'email_taken',
            message: `Un compte utilise déjà l'adresse ${email.trim()}.`,
            field: 'email',
          });
          assert.equal(error.body('en').message, `An account already uses the address ${email.trim()}.`);
          return true;
        },
      );
      assert.equal(accounts.size, 1);
    });
  }

  it('gives the next id after the highest, whatever gaps there are', () => {
    const accounts = new Map<number, Account>();
    accounts.set(7, { ...draft('seven', 'seven@clinic.sn'), id: 7 });
    const added = addAccount(accounts, draft('next', ' next@clinic.sn '));
    assert.equal(added.id, 8);
    assert.equal(added.email, 'next@clinic.sn');
    assert.equal(accounts.get(8), added);
  });
});

describe('the id of a new record', () => {
  const cases: { label: string; ids: number[]; next: number }[] = [
    { label: 'the first record', ids: [], next: 1 },
    { label: 'after records added out of order', ids: [3, 9, 4], next: 10 },
    // A benchmark's seed: a spread of this many keys into Math.max overflows the stack.
    { label: 'after 300,000 records', ids: Array.from({ length: 300_000 }, (_, index) => index + 1), next: 300_001 },
  ];
  for (const { label, ids, next } of cases) {
    it(`is ${next} for ${label}`, () => assert.equal(nextId(new Map(ids.map((id) => [id, null]))), next));
  }
});

describe('whose patients a doctor sees', () => {
  const cases: { roles: Role[]; restricted: boolean }[] = [
    { roles: ['doctor'], restricted: true },
    { roles: ['doctor', 'patient'], restricted: true },
    { roles: ['doctor', 'secretary'], restricted: false },
    { roles: ['clinic_admin', 'doctor'], restricted: false },
    { roles: ['nurse'], restricted: false },
  ];
  for (const { roles, restricted } of cases) {
    it(`${roles.join(' + ')}: ${restricted ? 'own patients only' : 'every patient'}`, () => {
      assert.equal(restrictedToOwnPatients({ ...draft('x', 'x@clinic.sn'), id: 1, roles }), restricted);
    });
  }
});

describe('seeded links to accounts', () => {
  it('links the portal patient and the treating doctors by username, whatever their ids', () => {
    const accounts = new Map<number, Account>();
    // Ids unlike the demo ones, as if accounts had been inserted before them.
    accounts.set(40, { ...draft('doctor', 'doctor@x.sn'), id: 40, doctor_id: 9 });
    accounts.set(41, { ...draft('doctor2', 'doctor2@x.sn'), id: 41, doctor_id: 4 });
    accounts.set(42, { ...draft('patient', 'patient@x.sn'), id: 42, roles: ['patient'] });
    accounts.set(43, { ...draft('mdiouf', 'mdiouf@x.sn'), id: 43, doctor_id: 2 });
    accounts.set(44, { ...draft('ygaye', 'ygaye@x.sn'), id: 44, doctor_id: 3 });
    const { patients } = seedPatients(1, accounts);
    const named = (first: string, last: string) =>
      [...patients.values()].find((patient) => patient.first_name === first && patient.last_name === last)!;
    assert.equal(named('Ousmane', 'Gueye').account, 42);
    assert.deepEqual(named('Awa', 'Diop').doctors, [9]);
    assert.deepEqual(named('Moussa', 'Diallo').doctors, [9, 4]);
    assert.deepEqual(named('Kouadio', 'Yao').doctors, [3]);
    assert.equal([...patients.values()].filter((patient) => patient.account !== null).length, 1);
  });
});
