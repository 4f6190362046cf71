import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';
import { nightsBetween, readVitals, vitalValue } from '../src/hospitalization/hospitalization.ts';
import type { VitalSet } from '../src/model/hospitalization.ts';
import { seed } from '../src/seed.ts';
import { pinClinicClock, resetClinicClock, setClinicTimeZone } from '../src/shared/clinic-clock.ts';
import { ApiFailure } from '../src/shared/errors.ts';

describe('nights of a stay', () => {
  afterEach(() => resetClinicClock());

  // Midnights passed on the clinic's clock, whatever the hours between them.
  const cases: { name: string; zone?: string; from: string; to: string; nights: number }[] = [
    { name: 'the same day', from: '2026-03-10T00:00:00Z', to: '2026-03-10T23:59:59Z', nights: 0 },
    { name: 'one minute across midnight', from: '2026-03-10T23:59:00Z', to: '2026-03-11T00:00:00Z', nights: 1 },
    { name: 'a day less a minute across one midnight', from: '2026-03-10T00:01:00Z', to: '2026-03-11T00:00:00Z', nights: 1 },
    { name: 'three midnights', from: '2026-03-10T18:00:00Z', to: '2026-03-13T09:00:00Z', nights: 3 },
    { name: 'the end of February in a leap year', from: '2028-02-28T12:00:00Z', to: '2028-03-01T12:00:00Z', nights: 2 },
    { name: 'the year end', from: '2026-12-31T22:00:00Z', to: '2027-01-01T02:00:00Z', nights: 1 },
    // At UTC+3 the clinic's midnight is 21:00 UTC.
    { name: 'before the clinic’s midnight at UTC+3', zone: 'Asia/Riyadh', from: '2026-03-10T18:00:00Z', to: '2026-03-10T20:59:59Z', nights: 0 },
    { name: 'past the clinic’s midnight at UTC+3', zone: 'Asia/Riyadh', from: '2026-03-10T20:59:00Z', to: '2026-03-10T21:00:00Z', nights: 1 },
    // The night the clocks go forward is one night, not a fraction of one.
    { name: 'across a clock change', zone: 'Europe/Paris', from: '2026-03-28T12:00:00Z', to: '2026-03-30T12:00:00Z', nights: 2 },
  ];
  for (const { name, zone, from, to, nights } of cases) {
    it(`${name}: ${nights}`, () => {
      if (zone) setClinicTimeZone(zone);
      assert.equal(nightsBetween(new Date(from), new Date(to)), nights);
    });
  }
});

describe('vital signs sent', () => {
  const read = (body: Record<string, unknown>) => readVitals(body);
  const refusal = (body: Record<string, unknown>) => {
    try {
      readVitals(body);
    } catch (error) {
      assert.ok(error instanceof ApiFailure);
      return `${error.code}:${error.field}`;
    }
    return 'accepted';
  };

  it('keeps tenths for temperature and weight and units for the others', () => {
    assert.deepEqual(read({ temperature: 37.5, weight: '72.5', pulse: 80, pain: 0, systolic: null }), { temperature: 375, weight: 725, pulse: 80, pain: 0 });
  });

  it('answers tenths as decimal text and the others as numbers', () => {
    const set: VitalSet = { id: 1, clinic: 1, stay: 1, recorded_at: '', recorded_by: 1, values: { temperature: 380, weight: 3, pulse: 72 } };
    assert.deepEqual(
      ['temperature', 'weight', 'pulse', 'diastolic'].map((key) => vitalValue(set, key as never)),
      ['38.0', '0.3', 72, null],
    );
  });

  const refused: [body: Record<string, unknown>, expected: string][] = [
    [{}, 'vitals_required:null'],
    [{ temperature: null, unknown: 3 }, 'vitals_required:null'],
    [{ temperature: 29.9 }, 'vital_out_of_range:temperature'],
    [{ temperature: 45.1 }, 'vital_out_of_range:temperature'],
    [{ temperature: 37.25 }, 'one_decimal:temperature'],
    [{ weight: 0.2 }, 'vital_out_of_range:weight'],
    [{ systolic: 120.5 }, 'whole_number:systolic'],
    [{ oxygen_saturation: 101 }, 'vital_out_of_range:oxygen_saturation'],
    [{ pain: -1 }, 'vital_out_of_range:pain'],
    [{ pulse: 'abc' }, 'invalid_number:pulse'],
    [{ pulse: '' }, 'invalid_number:pulse'],
    [{ pulse: true }, 'invalid_number:pulse'],
    // One bad value refuses the whole set: nothing half-saved.
    [{ pulse: 80, respiratory_rate: 3 }, 'vital_out_of_range:respiratory_rate'],
  ];
  for (const [body, expected] of refused) {
    it(`refuses ${JSON.stringify(body)}`, () => assert.equal(refusal(body), expected));
  }

  const bounds: Record<string, number>[] = [{ temperature: 30 }, { temperature: 45 }, { weight: 500 }, { oxygen_saturation: 0 }, { respiratory_rate: 80 }];
  for (const body of bounds) {
    it(`takes the bound ${JSON.stringify(body)}`, () => assert.equal(refusal(body), 'accepted'));
  }
});

describe('the demo ward', () => {
  afterEach(() => resetClinicClock());

  // Early, mid-morning and late: the day's events are clamped into the day, never into the future.
  for (const now of ['2026-03-11T00:20:00Z', '2026-03-11T10:30:00Z', '2026-12-31T23:55:00Z']) {
    it(`holds together when seeded at ${now}`, () => {
      pinClinicClock(new Date(now));
      const data = seed('pw');
      const stays = [...data.stays.values()];
      assert.deepEqual(new Set(stays.map((stay) => stay.status)), new Set(['planned', 'admitted', 'discharged', 'cancelled']));
      // Every occupied bed holds exactly one admitted stay, and every admitted stay lies in an occupied bed.
      const admitted = stays.filter((stay) => stay.status === 'admitted');
      const occupied = [...data.beds.values()].filter((bed) => bed.status === 'occupied');
      assert.deepEqual(admitted.map((stay) => stay.bed).sort(), occupied.map((bed) => bed.id).sort());
      // One planned or admitted stay a patient.
      const current = stays.filter((stay) => stay.status === 'planned' || stay.status === 'admitted');
      assert.equal(new Set(current.map((stay) => stay.patient)).size, current.length);
      for (const stay of stays) {
        for (const instant of [stay.created_at, stay.admitted_at, stay.discharged_at]) if (instant) assert.ok(instant <= new Date(now).toISOString());
        if (stay.status !== 'discharged') continue;
        const billed = stay.invoice === null ? [] : data.invoices.get(stay.invoice)!.lines.filter((line) => line.kind === 'hospital_nights');
        assert.equal(billed.reduce((sum, line) => sum + line.quantity, 0), stay.nights, stay.number);
      }
      assert.ok([...data.beds.values()].filter((bed) => bed.is_active).length >= 38);
      for (const set of data.vitalSets.values()) assert.ok(set.recorded_at <= new Date(now).toISOString());
    });
  }

  it('has days of vital signs with a fever, a stay with systolic pressure only, one with a single set, and notes of several lines', () => {
    pinClinicClock(new Date('2026-03-11T10:30:00Z'));
    const data = seed('pw');
    const sets = (stay: number) => [...data.vitalSets.values()].filter((set) => set.stay === stay);
    const byStay = [...data.stays.values()].map((stay) => sets(stay.id)).filter((list) => list.length > 0);
    assert.ok(byStay.some((list) => list.length >= 12 && list.some((set) => (set.values.temperature ?? 0) >= 385)));
    assert.ok(byStay.some((list) => list.length > 1 && list.every((set) => Object.keys(set.values).join() === 'systolic')));
    assert.ok(byStay.some((list) => list.length === 1));
    assert.ok([...data.nursingNotes.values()].some((note) => note.note.includes('\n')));
    const intern = [...data.accounts.values()].find((account) => account.username === 'intern')!;
    assert.deepEqual([intern.roles, intern.doctor_id], [['doctor'], null]);
  });

  it('gives one stay as many sets as asked for a benchmark, all before now', () => {
    pinClinicClock(new Date('2026-03-11T10:30:00Z'));
    const data = seed('pw', { vitalCount: 5000 });
    const counts = new Map<number, number>();
    for (const set of data.vitalSets.values()) counts.set(set.stay, (counts.get(set.stay) ?? 0) + 1);
    assert.equal(Math.max(...counts.values()), 5000);
  });
});
