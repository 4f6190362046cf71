import { afterEach, describe, expect, it } from 'vitest';

import { Consultation, canComplete, consultationBody, consultationModel, emptyConsultationModel, joinMoment } from './consultation';

// Tests run in Node, which reads TZ again whenever it changes.
declare const process: { env: Record<string, string | undefined> };

const STORED: Consultation = {
  id: 5,
  patient: 3,
  patient_display: 'Awa Diop (PAT-2026-00003)',
  doctor: 2,
  doctor_display: 'Dr Moussa Ndiaye',
  appointment: 11,
  date: '2025-01-14T23:30:00.000Z',
  is_follow_up: true,
  chief_complaint: 'Toux',
  diagnosis: '',
  treatment_plan: ' ',
  status: 'draft',
};

describe('the moment of a consultation', () => {
  const machineZone = process.env['TZ'];
  afterEach(() => {
    process.env['TZ'] = machineZone;
  });

  // The local day and time typed are one local moment, sent in UTC, and read back as typed.
  it.each([
    { zone: 'Europe/Paris', day: [2025, 0, 15], time: '00:30', sent: '2025-01-14T23:30:00.000Z' },
    { zone: 'Europe/Paris', day: [2025, 6, 15], time: '00:30', sent: '2025-07-14T22:30:00.000Z' },
    { zone: 'Asia/Kolkata', day: [2025, 0, 15], time: '05:15', sent: '2025-01-14T23:45:00.000Z' },
    { zone: 'America/New_York', day: [2025, 0, 15], time: '21:00', sent: '2025-01-16T02:00:00.000Z' },
    { zone: 'America/Los_Angeles', day: [2025, 11, 31], time: '23:59', sent: '2026-01-01T07:59:00.000Z' },
    { zone: 'UTC', day: [2025, 0, 15], time: '00:30', sent: '2025-01-15T00:30:00.000Z' },
  ])('in $zone, $day $time is sent as $sent and read back', ({ zone, day, time, sent }) => {
    process.env['TZ'] = zone;
    const [year, month, date] = day;
    expect(joinMoment(new Date(year, month, date), time)).toBe(sent);

    const model = consultationModel({ ...STORED, date: sent });
    expect(model.time).toBe(time);
    expect([model.date!.getFullYear(), model.date!.getMonth(), model.date!.getDate()]).toEqual(day);
    expect([model.date!.getHours(), model.date!.getMinutes()]).toEqual([0, 0]);
  });
});

describe('completing a consultation', () => {
  it.each([
    { texts: ['Toux', 'Bronchite', 'Repos'], allowed: true },
    { texts: [' ', ' ', ' '], allowed: true },
    { texts: ['Toux', '', 'Repos'], allowed: false },
    { texts: ['', 'Bronchite', 'Repos'], allowed: false },
    { texts: ['Toux', 'Bronchite', ''], allowed: false },
    { texts: ['', '', ''], allowed: false },
  ])('complaint, diagnosis, plan $texts: $allowed', ({ texts: [chief_complaint, diagnosis, treatment_plan], allowed }) => {
    expect(canComplete({ chief_complaint, diagnosis, treatment_plan })).toBe(allowed);
  });
});

describe('the consultation body', () => {
  it('sends the stored appointment and the texts as typed', () => {
    process.env['TZ'] = 'Europe/Paris';
    const model = { ...consultationModel(STORED), diagnosis: ' Bronchite ' };
    expect(consultationBody(model, STORED.appointment)).toEqual({
      patient: 3,
      doctor: 2,
      appointment: 11,
      date: '2025-01-14T23:30:00.000Z',
      is_follow_up: true,
      chief_complaint: 'Toux',
      diagnosis: ' Bronchite ',
      treatment_plan: ' ',
    });
  });

  it('a new consultation has no appointment and starts with the given doctor', () => {
    const model = { ...emptyConsultationModel(7), patient: 3, date: new Date(2025, 0, 15), time: '10:00' };
    expect(consultationBody(model, null)).toMatchObject({ appointment: null, doctor: 7, is_follow_up: false });
  });
});
