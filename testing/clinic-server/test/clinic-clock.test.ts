import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import {
  addDays,
  clinicDayOf,
  clinicInstant,
  clinicTimeOf,
  clinicToday,
  pinClinicClock,
  resetClinicClock,
  setClinicTimeZone,
} from '../src/shared/clinic-clock.ts';
import { API, bearer, harness, type Harness, me, signIn } from './helpers.ts';

describe('the clinic day', () => {
  after(resetClinicClock);

  const cases = [
    { zone: 'Africa/Dakar', instant: '2026-03-01T23:59:59Z', day: '2026-03-01' },
    { zone: 'Africa/Dakar', instant: '2026-03-02T00:00:00Z', day: '2026-03-02' },
    // UTC+3: the clinic's midnight is 21:00 UTC the evening before.
    { zone: 'Asia/Riyadh', instant: '2026-03-01T20:59:59Z', day: '2026-03-01' },
    { zone: 'Asia/Riyadh', instant: '2026-03-01T21:00:00Z', day: '2026-03-02' },
    { zone: 'Asia/Riyadh', instant: '2026-12-31T22:30:00Z', day: '2027-01-01' },
    { zone: 'Asia/Riyadh', instant: '2028-02-28T21:00:00Z', day: '2028-02-29' },
    // West of Greenwich the clinic is still on the day before.
    { zone: 'America/Sao_Paulo', instant: '2026-03-02T02:00:00Z', day: '2026-03-01' },
  ];
  for (const { zone, instant, day } of cases) {
    it(`is ${day} at ${instant} in ${zone}`, () => {
      setClinicTimeZone(zone);
      assert.equal(clinicDayOf(new Date(instant)), day);
      pinClinicClock(new Date(instant));
      assert.equal(clinicToday(), day);
    });
  }

  it('refuses an unknown zone and keeps the one it had', () => {
    setClinicTimeZone('Asia/Riyadh');
    assert.throws(() => setClinicTimeZone('Mars/Olympus'), RangeError);
    assert.equal(clinicDayOf(new Date('2026-03-01T21:00:00Z')), '2026-03-02');
  });
});

describe("the clinic's wall clock", () => {
  after(resetClinicClock);

  const cases = [
    { zone: 'Africa/Dakar', day: '2026-03-11', time: '10:30:15', instant: '2026-03-11T10:30:15Z' },
    // Ten past midnight in Riyadh is still the evening before by UTC.
    { zone: 'Asia/Riyadh', day: '2026-03-12', time: '00:10:00', instant: '2026-03-11T21:10:00Z' },
    { zone: 'America/Sao_Paulo', day: '2026-03-01', time: '23:00:00', instant: '2026-03-02T02:00:00Z' },
    // The day Paris moves its clocks forward: before and after the change.
    { zone: 'Europe/Paris', day: '2026-03-29', time: '01:30:00', instant: '2026-03-29T00:30:00Z' },
    { zone: 'Europe/Paris', day: '2026-03-29', time: '03:30:00', instant: '2026-03-29T01:30:00Z' },
    { zone: 'Europe/Paris', day: '2026-03-28', time: '03:30:00', instant: '2026-03-28T02:30:00Z' },
  ];
  for (const { zone, day, time, instant } of cases) {
    it(`reads ${day} ${time} in ${zone} as ${instant}, and back`, () => {
      setClinicTimeZone(zone);
      assert.equal(clinicInstant(day, time).toISOString(), new Date(instant).toISOString());
      assert.equal(clinicTimeOf(new Date(instant)), time);
      assert.equal(clinicDayOf(new Date(instant)), day);
    });
  }

  it('counts days across month, leap day and year ends', () => {
    assert.deepEqual(
      [addDays('2026-02-28', 1), addDays('2028-02-28', 1), addDays('2026-01-01', -1), addDays('2026-03-11', -28), addDays('2026-03-11', 0)],
      ['2026-03-01', '2028-02-29', '2025-12-31', '2026-02-11', '2026-03-11'],
    );
  });
});

describe('the clinic clock through the server', () => {
  let h: Harness;
  before(async () => {
    h = await harness();
  });
  after(() => h.app.close());
  beforeEach(() => h.context.store.reset());

  const clock = (payload: object) => h.app.inject({ method: 'POST', url: '/__test__/clock', payload });

  async function createPatient(date_of_birth: string) {
    const session = await signIn(h.app, 'secretary');
    return h.app.inject({
      method: 'POST',
      url: `${API}/patients/`,
      headers: bearer(session.access),
      payload: { first_name: 'Adja', last_name: 'Sy', phone: '+221 77 123 45 67', date_of_birth, gender: 'female' },
    });
  }

  it('pins the clinic in a UTC+ zone past its midnight: today is the clinic day, not the UTC day', async () => {
    const pinned = await clock({ now: '2026-12-31T22:30:00Z', time_zone: 'Asia/Riyadh' });
    assert.deepEqual(pinned.json(), { now: '2026-12-31T22:30:00.000Z', pinned: true, time_zone: 'Asia/Riyadh', today: '2027-01-01' });

    // Born "today" in the clinic, though still tomorrow by UTC.
    const born = await createPatient('2027-01-01');
    assert.equal(born.statusCode, 201, born.body);
    // Registered in the clinic's new year.
    assert.match(born.json().patient_number, /^PAT-2027-\d{5}$/);
    assert.equal(born.json().created_at, '2026-12-31T22:30:00.000Z');

    const tomorrow = await createPatient('2027-01-02');
    assert.equal(tomorrow.statusCode, 400);
    assert.deepEqual([tomorrow.json().field, tomorrow.json().code], ['date_of_birth', 'date_in_future']);
  });

  it('leaves the tokens on real time while the clinic clock is years ahead', async () => {
    const session = await signIn(h.app, 'nurse');
    await clock({ now: '2099-06-01T08:00:00Z' });
    assert.equal((await me(h.app, session.access)).statusCode, 200);
  });

  it('ends an emergency access 24 hours later by the clinic clock', async () => {
    await clock({ now: '2026-05-10T08:00:00Z' });
    const session = await signIn(h.app, 'doctor');
    const granted = await h.app.inject({
      method: 'POST',
      url: `${API}/patients/emergency-access/`,
      headers: bearer(session.access),
      payload: { patient_number: 'PAT-2025-00003', reason: 'Malaise à la consultation' },
    });
    assert.equal(granted.json().expires_at, '2026-05-11T08:00:00.000Z');
    const read = async (now: string) => {
      await clock({ now });
      return (await h.app.inject({ method: 'GET', url: `${API}/patients/3/`, headers: bearer(session.access) })).statusCode;
    };
    assert.equal(await read('2026-05-11T07:59:59Z'), 200);
    assert.equal(await read('2026-05-11T08:00:00Z'), 404);
  });

  it('goes back to real time with null, and to real time in Dakar on reset', async () => {
    await clock({ now: '2001-01-01T00:00:00Z', time_zone: 'Asia/Tokyo' });
    const released = (await clock({ now: null })).json();
    assert.equal(released.pinned, false);
    assert.equal(released.time_zone, 'Asia/Tokyo');
    assert.ok(Math.abs(Date.parse(released.now) - Date.now()) < 5000);

    await clock({ now: '2001-01-01T00:00:00Z' });
    assert.equal((await h.app.inject({ method: 'POST', url: '/__test__/reset' })).statusCode, 204);
    const after = (await clock({ time_zone: 'Africa/Dakar' })).json();
    assert.equal(after.pinned, false);
    assert.equal(after.today, new Date().toISOString().slice(0, 10));
  });

  const refusals = [
    { payload: {}, field: 'now' },
    { payload: { now: 'tomorrow' }, field: 'now' },
    { payload: { now: '2026-03-01' }, field: 'now' },
    // Without an offset the instant would depend on the machine's zone.
    { payload: { now: '2026-03-01T10:00:00' }, field: 'now' },
    { payload: { now: '2026-02-30T10:00:00Z' }, field: 'now' },
    { payload: { now: 1767225600000 }, field: 'now' },
    { payload: { time_zone: 'UTC+3' }, field: 'time_zone' },
    { payload: { now: '2026-03-01T10:00:00Z', time_zone: '' }, field: 'time_zone' },
  ];
  for (const { payload, field } of refusals) {
    it(`refuses ${JSON.stringify(payload)} on ${field} and changes nothing`, async () => {
      const response = await clock(payload);
      assert.equal(response.statusCode, 400, response.body);
      assert.equal(response.json().field, field);
      const state = (await clock({ time_zone: 'Africa/Dakar' })).json();
      assert.equal(state.pinned, false);
    });
  }
});
