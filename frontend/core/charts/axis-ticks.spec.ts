import { describe, expect, it } from 'vitest';

import { axisTicks, axisTicksFromZero, countTicksFromZero, niceStep } from './axis-ticks';

describe('niceStep', () => {
  it.each([
    [0.675, 1],
    [2.5, 2.5],
    [20, 20],
    [308.5, 500],
    [1, 1],
    [0.1, 0.1],
    [7.5, 10],
  ])('%s → %s', (x, step) => {
    expect(niceStep(x)).toBe(step);
  });
});

describe('axisTicks', () => {
  it.each([
    { min: 36.5, max: 39.2, ticks: [36, 37, 38, 39, 40] },
    { min: 37, max: 37, ticks: [35, 36, 37, 38, 39] },
    { min: 60, max: 140, ticks: [60, 80, 100, 120, 140] },
    { min: -3, max: 7, ticks: [-5, -2.5, 0, 2.5, 5, 7.5] },
    { min: 0, max: 0, ticks: [-0.5, -0.25, 0, 0.25, 0.5] },
    { min: 0.2, max: 0.9, ticks: [0.2, 0.4, 0.6, 0.8, 1] },
    { min: -0.3, max: -0.1, ticks: [-0.3, -0.25, -0.2, -0.15, -0.1] },
  ])('($min, $max) → $ticks', ({ min, max, ticks }) => {
    expect(axisTicks(min, max)).toEqual(ticks);
  });

  it('aims at the given number of intervals', () => {
    expect(axisTicks(0, 100, 2)).toEqual([0, 50, 100]);
  });

  it.each([
    { label: 'an empty series', min: Infinity, max: -Infinity },
    { label: 'a missing bound', min: Number.NaN, max: 5 },
    { label: 'an infinite maximum', min: 0, max: Infinity },
  ])('gives 0 and 1 for $label', ({ min, max }) => {
    expect(axisTicks(min, max)).toEqual([0, 1]);
  });

  it('ends even where the step is lost in the sums, far from zero', () => {
    const ticks = axisTicks(1e20, 1e20 + 16384);
    expect(ticks.length).toBeGreaterThanOrEqual(2);
    expect(ticks.length).toBeLessThan(10);
  });
});

describe('axisTicksFromZero', () => {
  it.each([
    { max: 7, ticks: [0, 2, 4, 6, 8] },
    { max: 10, ticks: [0, 2.5, 5, 7.5, 10] },
    { max: 1, ticks: [0, 0.25, 0.5, 0.75, 1] },
    { max: 0.4, ticks: [0, 0.1, 0.2, 0.3, 0.4] },
    { max: 0.7, ticks: [0, 0.2, 0.4, 0.6, 0.8] },
    { max: 1234, ticks: [0, 500, 1000, 1500] },
    { max: 0, ticks: [0, 1] },
    { max: -5, ticks: [0, 1] },
  ])('($max) → $ticks', ({ max, ticks }) => {
    expect(axisTicksFromZero(max)).toEqual(ticks);
  });

  it.each([Number.NaN, Infinity, -Infinity])('treats a maximum of %s as no data', (max) => {
    expect(axisTicksFromZero(max)).toEqual([0, 1]);
  });
});

describe('countTicksFromZero', () => {
  it.each([
    { max: 1, ticks: [0, 1] },
    { max: 3, ticks: [0, 1, 2, 3] },
    { max: 7, ticks: [0, 2, 4, 6, 8] },
    { max: 10, ticks: [0, 5, 10] },
    { max: 0.4, ticks: [0, 1] },
    { max: 37, ticks: [0, 10, 20, 30, 40] },
    { max: 0, ticks: [0, 1] },
    { max: Number.NaN, ticks: [0, 1] },
  ])('($max) → $ticks, whole numbers only', ({ max, ticks }) => {
    expect(countTicksFromZero(max)).toEqual(ticks);
  });
});
