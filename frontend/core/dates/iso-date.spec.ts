import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { parseIsoDate, toIsoDate } from './iso-date';

// Tests run in Node, which reads TZ again whenever it changes.
declare const process: { env: Record<string, string | undefined> };

// A UTC shortcut only shows its fault off UTC, so the cases run in zones on
// both sides of it, whatever zone the machine itself is set to.
describe.each(['UTC', 'America/Los_Angeles', 'Pacific/Kiritimati', 'Asia/Kolkata'])('local ISO dates in %s', (zone) => {
  const machineZone = process.env['TZ'];

  beforeEach(() => {
    process.env['TZ'] = zone;
  });

  afterEach(() => {
    process.env['TZ'] = machineZone;
  });

  it.each([
    { label: 'late evening', date: () => new Date(2025, 2, 5, 23, 59), text: '2025-03-05' },
    { label: 'just after midnight', date: () => new Date(2025, 2, 5, 0, 1), text: '2025-03-05' },
    { label: 'one-digit month and day', date: () => new Date(2024, 0, 9), text: '2024-01-09' },
    { label: 'last moment of the year', date: () => new Date(2024, 11, 31, 23, 59, 59), text: '2024-12-31' },
  ])('toIsoDate writes the local day ($label)', ({ date, text }) => {
    expect(toIsoDate(date())).toBe(text);
  });

  it.each(['2025-03-05', '2024-02-29', '2000-01-01', '1999-12-31'])('parseIsoDate(%s) is local midnight and round-trips', (text) => {
    const date = parseIsoDate(text);
    expect([date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds()]).toEqual([0, 0, 0, 0]);
    expect(toIsoDate(date)).toBe(text);
  });

  it('parses the fields as the local calendar day', () => {
    const date = parseIsoDate('2025-03-05');
    expect([date.getFullYear(), date.getMonth(), date.getDate()]).toEqual([2025, 2, 5]);
  });
});
