import { describe, expect, it } from 'vitest';

import { Patient, patientBody, patientModel } from './patient';

const RECORD: Patient = {
  id: 7,
  patient_number: 'PAT-2026-00012',
  first_name: ' Awa',
  last_name: 'DIOP ',
  phone: '77 412 36 58',
  email: 'Awa.Diop@Exemple.sn',
  date_of_birth: '1988-04-12',
  gender: 'female',
  blood_type: 'O+',
  national_id: '2 751 1988 01234',
  photo: 'http://127.0.0.1:8000/media/patients/7/photo.png',
  is_active: false,
  portal_email_conflict: true,
};

describe('the patient body', () => {
  it('holds exactly the eight keys, values as typed, never the read-only ones', () => {
    const body = patientBody(patientModel(RECORD));
    expect(body).toEqual({
      first_name: ' Awa',
      last_name: 'DIOP ',
      phone: '77 412 36 58',
      email: 'Awa.Diop@Exemple.sn',
      date_of_birth: '1988-04-12',
      gender: 'female',
      blood_type: 'O+',
      national_id: '2 751 1988 01234',
    });
  });

  it.each([
    { label: 'local midnight', date: new Date(1990, 3, 25, 0, 0), sent: '1990-04-25' },
    { label: 'a minute before local midnight', date: new Date(1990, 3, 25, 23, 59), sent: '1990-04-25' },
    { label: 'the last day of a year', date: new Date(1999, 11, 31, 12), sent: '1999-12-31' },
  ])('sends a birth date at $label as that local day', ({ date, sent }) => {
    const model = { ...patientModel(RECORD), date_of_birth: date };
    expect(patientBody(model).date_of_birth).toBe(sent);
  });

  it('reads the birth date as local midnight of that day', () => {
    const date = patientModel(RECORD).date_of_birth!;
    expect([date.getFullYear(), date.getMonth(), date.getDate(), date.getHours(), date.getMinutes()]).toEqual([1988, 3, 12, 0, 0]);
  });
});
