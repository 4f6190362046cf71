import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { HITS_PER_GROUP, type SearchHit, type SearchResults } from '../src/search/search.ts';
import { standInForTests, succeeded } from './helpers.ts';

const h = standInForTests();
const { call } = h;

async function searchAs(username: string, q: string, language = 'en'): Promise<SearchResults> {
  return (await succeeded(call(username, 'GET', `/search/?q=${encodeURIComponent(q)}`, undefined, language))) as SearchResults;
}

const titles = (hits: SearchHit[]) => hits.map((hit) => hit.title);

function patientsNamed(last: string) {
  return [...h.context.store.data.patients.values()].filter((patient) => patient.last_name === last);
}

describe('search folding', () => {
  const cases: { q: string; group: keyof SearchResults; holds: string[]; lacks?: string[]; why: string }[] = [
    { q: 'keita', group: 'patients', holds: ['Seydou Keïta'], why: 'ignores the accents of the record' },
    { q: 'SEYDOU KEÏTA', group: 'patients', holds: ['Seydou Keïta'], why: 'ignores case and the accents of the query' },
    { q: 'lefevre pierre', group: 'patients', holds: ['Pierre Lefèvre'], why: 'finds every word, in any order' },
    { q: 'kebe', group: 'doctors', holds: ['Dr Astou Kébé'], why: 'folds doctor names too' },
    { q: 'MARIÈME cardio', group: 'doctors', holds: ['Dr Marième Diouf'], why: 'matches a name and the department together' },
    { q: 'lefevre', group: 'appointments', holds: [], lacks: ['Seydou Keïta'], why: 'keeps appointments of other patients out' },
  ];
  for (const { q, group, holds, lacks = [], why } of cases) {
    it(`"${q}" ${why}`, async () => {
      const found = titles((await searchAs('admin', q))[group]);
      for (const title of holds) assert.ok(found.includes(title), `${title} in ${JSON.stringify(found)}`);
      for (const title of lacks) assert.ok(!found.includes(title), `${title} not in ${JSON.stringify(found)}`);
    });
  }

  it('needs every word in one record', async () => {
    const results = await searchAs('admin', 'keita lefevre');
    assert.deepEqual(results, { patients: [], doctors: [], appointments: [] });
  });

  it('finds nothing for blanks, rather than everything', async () => {
    assert.deepEqual(await searchAs('admin', '   '), { patients: [], doctors: [], appointments: [] });
  });
});

describe('the search call', () => {
  it(`answers ${HITS_PER_GROUP} hits a group at most, patients in the list's order`, async () => {
    const results = await searchAs('admin', 'PAT');
    assert.equal(results.patients.length, HITS_PER_GROUP);
    assert.equal(results.appointments.length, HITS_PER_GROUP);
    const list = await succeeded(call('admin', 'GET', `/patients/?search=PAT&page_size=${HITS_PER_GROUP}`));
    assert.deepEqual(
      results.patients.map((hit) => hit.id),
      list.results.map((patient: { id: number }) => patient.id),
    );
  });

  it("scopes a doctor's patients and appointments as his or her lists do", async () => {
    const own = await succeeded(call('doctor', 'GET', '/patients/?page_size=1000'));
    const ownIds = new Set(own.results.map((patient: { id: number }) => patient.id));
    const notTreated = [...h.context.store.data.patients.values()].find((patient) => !ownIds.has(patient.id))!;
    const results = await searchAs('doctor', `${notTreated.first_name} ${notTreated.last_name}`);
    assert.deepEqual(results.patients, []);
    const everyone = await searchAs('doctor', 'PAT');
    for (const hit of everyone.patients) assert.ok(ownIds.has(hit.id));
    const appointments = await succeeded(call('doctor', 'GET', '/appointments/?page_size=1000'));
    const past = await succeeded(call('doctor', 'GET', '/appointments/?period=past&page_size=1000'));
    const seen = new Set([...appointments.results, ...past.results].map((row: { id: number }) => row.id));
    for (const hit of everyone.appointments) assert.ok(seen.has(hit.id));
    // The secretary sees the patient the doctor does not.
    assert.ok(titles((await searchAs('secretary', `${notTreated.first_name} ${notTreated.last_name}`)).patients).length > 0);
  });

  it("answers only the groups whose pages the caller's roles open", async () => {
    const cases: { username: string; groups: (keyof SearchResults)[] }[] = [
      { username: 'admin', groups: ['patients', 'doctors', 'appointments'] },
      { username: 'secretary', groups: ['patients', 'doctors', 'appointments'] },
      { username: 'accountant', groups: ['patients', 'doctors'] },
      { username: 'nurse', groups: [] },
      { username: 'pharmacist', groups: [] },
    ];
    // "diop" finds patients and their appointments, "diouf" a doctor.
    for (const { username, groups } of cases) {
      const byPatient = await searchAs(username, 'diop');
      const byDoctor = await searchAs(username, 'diouf');
      const answered = (['patients', 'doctors', 'appointments'] as const).filter(
        (group) => byPatient[group].length > 0 || byDoctor[group].length > 0,
      );
      assert.deepEqual(answered, groups, username);
    }
    const refused = await call('patient', 'GET', '/search/?q=diop');
    assert.equal(refused.statusCode, 403);
  });

  it('names the page and query parameters that show each hit', async () => {
    const [awa] = patientsNamed('Diop').filter((patient) => patient.first_name === 'Awa');
    const results = await searchAs('admin', 'awa diop');
    const patient = results.patients.find((hit) => hit.id === awa.id)!;
    assert.equal(patient.route, '/patients');
    assert.deepEqual(patient.query_params, { search: awa.patient_number });
    const list = await succeeded(call('admin', 'GET', `/patients/?search=${encodeURIComponent(patient.query_params.search)}`));
    assert.deepEqual(
      list.results.map((row: { id: number }) => row.id),
      [awa.id],
    );

    assert.ok(results.appointments.length > 0);
    for (const hit of results.appointments) {
      assert.equal(hit.route, '/appointments');
      assert.deepEqual(Object.keys(hit.query_params).sort(), ['patientNumber', 'period']);
      const { patientNumber, period } = hit.query_params;
      const rows = await succeeded(
        call('admin', 'GET', `/appointments/?patient_number=${patientNumber}&period=${period}&page_size=1000`),
      );
      assert.ok(rows.results.some((row: { id: number }) => row.id === hit.id), `appointment ${hit.id} on its page`);
    }

    const [doctor] = (await searchAs('admin', 'diouf')).doctors;
    assert.equal(doctor.route, '/doctors');
    assert.deepEqual(doctor.query_params, {});
  });

  it("writes the appointment's day in the request's language", async () => {
    const [fr] = (await searchAs('admin', 'awa diop', 'fr')).appointments;
    const [en] = (await searchAs('admin', 'awa diop', 'en')).appointments;
    assert.match(fr.subtitle, /^\d{2}\/\d{2}\/\d{4} à \d{2}:\d{2} · /);
    assert.match(en.subtitle, /^\d{4}-\d{2}-\d{2} at \d{2}:\d{2} · /);
  });
});
