import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';
import { resetClinicClock, setClinicTimeZone } from '../src/clinic-clock.ts';
import { ApiFailure } from '../src/errors.ts';
import { nightsBetween, readVitals, vitalValue, type VitalSet } from '../src/hospitalization.ts';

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
