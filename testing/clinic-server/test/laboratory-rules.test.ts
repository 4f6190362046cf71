import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { rangeText } from '../src/laboratory/lab-report-pdf.ts';
import { isOutOfRange, LAB_STEPS, type LabStep, resultNumber, STEP_TABLE, stepRefusal } from '../src/laboratory/laboratory.ts';
import type { Account, Role } from '../src/model/accounts.ts';
import { LAB_ORDER_STATUSES, type LabOrder } from '../src/model/laboratory.ts';

describe('out of range', () => {
  // Bounds in hundredths, as stored.
  const cases: { value: string; low: number | null; high: number | null; abnormal: boolean; why: string }[] = [
    { value: '4.2', low: 350, high: 500, abnormal: false, why: 'inside' },
    { value: '5.8', low: 350, high: 500, abnormal: true, why: 'above' },
    { value: '3.4', low: 350, high: 500, abnormal: true, why: 'below' },
    { value: '3,4', low: 350, high: 500, abnormal: true, why: 'a decimal comma' },
    { value: ' 5,8 ', low: 350, high: 500, abnormal: true, why: 'blanks around' },
    { value: '1.1', low: 70, high: 110, abnormal: false, why: 'on the upper bound, which × 100 would push over' },
    { value: '0.7', low: 70, high: 110, abnormal: false, why: 'on the lower bound' },
    { value: '0', low: 0, high: 1000, abnormal: false, why: 'zero on a bound of zero' },
    { value: '-1', low: 0, high: 1000, abnormal: true, why: 'below a bound of zero' },
    { value: '5', low: null, high: 600, abnormal: false, why: 'no lower bound' },
    { value: '-500', low: null, high: 600, abnormal: false, why: 'an open lower side' },
    { value: '3', low: 3000, high: null, abnormal: true, why: 'under a lower bound alone' },
    { value: '99999', low: 3000, high: null, abnormal: false, why: 'an open upper side' },
    { value: '12', low: null, high: null, abnormal: false, why: 'no range at all' },
    { value: 'Positif', low: 0, high: 100, abnormal: false, why: 'text' },
    { value: '< 5', low: 600, high: 1000, abnormal: false, why: 'a comparison written as text' },
    { value: '1e3', low: 0, high: 100, abnormal: false, why: 'an exponent is text here' },
    { value: '1 200', low: 0, high: 100, abnormal: false, why: 'digit groups are text' },
    { value: '', low: 100, high: 200, abnormal: false, why: 'nothing yet' },
    { value: '.5', low: 100, high: 200, abnormal: true, why: 'a leading point' },
  ];
  for (const { value, low, high, abnormal, why } of cases) {
    it(`"${value}" in [${low}, ${high}] is ${abnormal ? '' : 'not '}abnormal: ${why}`, () => {
      assert.equal(isOutOfRange(value, low, high), abnormal);
    });
  }

  it('reads a decimal comma as a point, and only one number', () => {
    assert.deepEqual(['4,25', '12', '+3', '1,2,3', 'abc'].map(resultNumber), [4.25, 12, 3, null, null]);
  });
});

describe('who may take which step, on which status', () => {
  const account = (roles: Role[], doctor_id: number | null): Account =>
    ({ id: 1, username: 'x', roles, doctor_id, clinic: 1 }) as unknown as Account;
  const order = (status: LabOrder['status']): LabOrder => ({ clinic: 1, doctor: 4, status }) as unknown as LabOrder;
  const people: { label: string; who: Account; steps: LabStep[] }[] = [
    { label: 'a technician', who: account(['lab_technician'], null), steps: ['collect', 'start', 'results', 'attach', 'complete', 'correct'] },
    { label: 'the prescriber', who: account(['doctor'], 4), steps: ['validate', 'cancel', 'report'] },
    { label: 'another doctor', who: account(['doctor'], 5), steps: [] },
    { label: 'a doctor without a profile', who: account(['doctor'], null), steps: [] },
    { label: "the prescriber's id on a non-doctor account", who: account(['nurse'], 4), steps: [] },
    { label: 'an administrator', who: account(['clinic_admin'], null), steps: ['cancel', 'report'] },
    { label: 'a technician who also administers', who: account(['lab_technician', 'clinic_admin'], null), steps: ['collect', 'start', 'results', 'attach', 'complete', 'correct', 'cancel', 'report'] },
    { label: 'an administrator who is not the prescriber', who: account(['clinic_admin', 'doctor'], 5), steps: ['cancel', 'report'] },
    { label: 'a nurse', who: account(['nurse'], null), steps: [] },
  ];
  for (const { label, who, steps } of people) {
    it(`${label}: ${steps.join(', ') || 'nothing'}, each only on its status`, () => {
      for (const step of LAB_STEPS) {
        for (const status of LAB_ORDER_STATUSES) {
          const expected = !steps.includes(step) ? 'actor' : STEP_TABLE[step].from === status ? null : 'status';
          assert.equal(stepRefusal(who, order(status), step), expected, `${step} on ${status}`);
        }
      }
    });
  }
});

describe('reference ranges in print', () => {
  const cases: [low: number | null, high: number | null, fr: string, en: string][] = [
    [350, 500, '3,5 – 5', '3.5 – 5'],
    [1250, null, '≥ 12,5', '≥ 12.5'],
    [null, 20000, '≤ 200', '≤ 200'],
    [null, null, '—', '—'],
    [0, 0, '0 – 0', '0 – 0'],
    [27, 420, '0,27 – 4,2', '0.27 – 4.2'],
  ];
  for (const [low, high, fr, en] of cases) {
    it(`${low}, ${high} print as "${fr}" and "${en}"`, () => {
      assert.deepEqual([rangeText(low, high, 'fr'), rangeText(low, high, 'en')], [fr, en]);
    });
  }
});
