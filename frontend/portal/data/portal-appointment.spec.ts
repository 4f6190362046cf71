import { describe, expect, it } from 'vitest';

import { APPOINTMENT_STATUSES, AppointmentStatus } from '../../records/appointment';
import { statusTone } from '../../core/labels/status-tone';
import { PORTAL_APPOINTMENT_TONES, appointmentWhen, isCancellable } from './portal-appointment';

// A local moment: the rule reads the appointment's day and time as local time too.
const NOW = new Date(2026, 2, 5, 10, 0, 0);

/** The appointment's day and time as the server writes them, `minutes` after NOW. */
function startingIn(minutes: number, withSeconds = false): { date: string; time: string } {
  const start = new Date(NOW.getTime() + minutes * 60_000);
  const two = (n: number) => String(n).padStart(2, '0');
  const date = `${start.getFullYear()}-${two(start.getMonth() + 1)}-${two(start.getDate())}`;
  const time = `${two(start.getHours())}:${two(start.getMinutes())}${withSeconds ? ':00' : ''}`;
  return { date, time };
}

const DELAYS = [
  { label: '23 h 59', minutes: 23 * 60 + 59, open: false },
  { label: 'exactly 24 h', minutes: 24 * 60, open: false },
  { label: '24 h 01', minutes: 24 * 60 + 1, open: true },
  { label: '25 h', minutes: 25 * 60, open: true },
  { label: 'a month', minutes: 30 * 24 * 60, open: true },
  { label: 'past', minutes: -3 * 24 * 60, open: false },
];

describe('isCancellable', () => {
  const cases = APPOINTMENT_STATUSES.flatMap((status) =>
    DELAYS.map(({ label, minutes, open }) => ({
      status,
      label,
      minutes,
      cancellable: open && (status === 'pending' || status === 'confirmed'),
    })),
  );

  it.each(cases)('$status starting in $label: $cancellable', ({ status, minutes, cancellable }) => {
    expect(isCancellable({ status: status as AppointmentStatus, ...startingIn(minutes) }, NOW)).toBe(cancellable);
    // The server may write the time with its seconds.
    expect(isCancellable({ status: status as AppointmentStatus, ...startingIn(minutes, true) }, NOW)).toBe(cancellable);
  });

  it('reads the deadline across a day boundary', () => {
    const late = new Date(2026, 2, 5, 23, 30);
    expect(isCancellable({ status: 'pending', date: '2026-03-06', time: '23:31' }, late)).toBe(true);
    expect(isCancellable({ status: 'pending', date: '2026-03-06', time: '23:30' }, late)).toBe(false);
  });

  it.each([
    { date: '', time: '' },
    { date: '2026-03-09', time: '' },
    { date: 'not a day', time: '09:00' },
  ])('refuses a start it cannot read: $date $time', (start) => {
    expect(isCancellable({ status: 'confirmed', ...start }, NOW)).toBe(false);
  });
});

describe('the portal card', () => {
  it('shows the day and the time as the server sends them', () => {
    expect(appointmentWhen({ date: '2026-03-09', time: '09:30:00' })).toBe('2026-03-09 · 09:30:00');
  });

  it.each([
    ['pending', 'warning'],
    ['confirmed', 'info'],
    ['completed', 'success'],
    ['cancelled', 'error'],
    ['no_show', 'error'],
  ])('colours %s as %s, not as the shared table does', (status, tone) => {
    expect(statusTone(status, PORTAL_APPOINTMENT_TONES)).toBe(tone);
  });
});
