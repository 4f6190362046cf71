import { describe, expect, it } from 'vitest';

import {
  Prescription,
  blankLine,
  canDownloadPdfInForm,
  canDownloadPdfInList,
  emptyPrescriptionModel,
  isPrescriptionLocked,
  prescriptionBody,
  prescriptionModel,
  withoutLine,
} from './prescription';

const STORED: Prescription = {
  id: 9,
  patient: 3,
  patient_display: 'Awa Diop (PAT-2026-00003)',
  doctor: 2,
  doctor_display: 'Dr Moussa Ndiaye',
  consultation: 14,
  notes: 'À jeun',
  items: [
    { id: 31, medication_name: 'Amoxicilline 500 mg', dosage: '1 gélule', frequency: '3 fois par jour', duration: '7 jours', quantity: 21, instructions: '' },
    { id: 32, medication_name: 'Paracétamol', dosage: '1 g', frequency: 'si douleur', duration: '5 jours', quantity: 1.5, instructions: 'Max 3 g/jour' },
  ],
  status: 'draft',
  created_at: '2026-03-05T09:00:00Z',
};

describe('the PDF button', () => {
  // The form: anyone but a self doctor, who gets it on his or her own prescriptions only.
  it.each([
    { selfDoctor: false, own: null, author: 2, offered: true },
    { selfDoctor: false, own: 5, author: 2, offered: true },
    { selfDoctor: true, own: 2, author: 2, offered: true },
    { selfDoctor: true, own: 5, author: 2, offered: false },
  ])('in the form, self doctor $selfDoctor with profile $own on a prescription by $author: $offered', ({ selfDoctor, own, author, offered }) => {
    expect(canDownloadPdfInForm(selfDoctor, own, { doctor: author })).toBe(offered);
  });

  it('is not offered by the form before a self doctor’s prescription is stored', () => {
    expect(canDownloadPdfInForm(true, 2, null)).toBe(false);
  });

  // The list: a doctor without a doctor profile gets it on no row, unlike the form.
  it.each([
    { roles: ['doctor'], own: 2, author: 2, offered: true },
    { roles: ['doctor'], own: 2, author: 5, offered: false },
    { roles: ['doctor'], own: null, author: 5, offered: false },
    { roles: ['doctor', 'clinic_admin'], own: 2, author: 5, offered: true },
    { roles: ['doctor', 'clinic_admin'], own: null, author: 5, offered: true },
    { roles: ['clinic_admin'], own: null, author: 5, offered: true },
    { roles: ['secretary'], own: null, author: 5, offered: true },
  ])('in the list, $roles with profile $own on a row by $author: $offered', ({ roles, own, author, offered }) => {
    expect(canDownloadPdfInList(roles, own, { doctor: author })).toBe(offered);
  });
});

describe('the prescription body', () => {
  it('sends the lines without their id and otherwise unchanged', () => {
    const body = prescriptionBody(prescriptionModel(STORED), STORED);
    expect(body.items).toEqual(STORED.items.map(({ id: _id, ...line }) => line));
    expect(body.items.every((line) => !('id' in line))).toBe(true);
    expect(body).toMatchObject({ consultation: 14, patient: 3, doctor: 2, notes: 'À jeun' });
  });

  it('an edit sends the stored patient and consultation, whatever the form holds', () => {
    const model = { ...prescriptionModel(STORED), patient: null, consultation: 99, doctor: 6 };
    expect(prescriptionBody(model, STORED)).toMatchObject({ patient: 3, consultation: 14, doctor: 6 });
  });

  it('a new prescription sends what the form chose', () => {
    const model = { ...emptyPrescriptionModel(2), patient: 8, consultation: 40 };
    expect(prescriptionBody(model, null)).toEqual({
      patient: 8,
      consultation: 40,
      doctor: 2,
      notes: '',
      items: [{ medication_name: '', dosage: '', frequency: '', duration: '', quantity: 1, instructions: '' }],
    });
  });
});

describe('the medication lines', () => {
  const line = (name: string) => ({ ...blankLine(), medication_name: name });

  it('a stored prescription without lines gets one blank line', () => {
    expect(prescriptionModel({ ...STORED, items: [] }).items).toEqual([blankLine()]);
  });

  it.each([
    { names: ['A', 'B', 'C'], remove: 1, left: ['A', 'C'] },
    { names: ['A', 'B', 'C'], remove: 0, left: ['B', 'C'] },
    { names: ['A', 'B'], remove: 1, left: ['A'] },
    { names: ['A'], remove: 0, left: ['A'] },
  ])('removing line $remove of $names leaves $left', ({ names, remove, left }) => {
    expect(withoutLine(names.map(line), remove).map((item) => item.medication_name)).toEqual(left);
  });

  it.each([
    { status: 'draft', locked: false },
    { status: 'validated', locked: true },
    { status: 'cancelled', locked: true },
  ])('a $status prescription is locked: $locked', ({ status, locked }) => {
    expect(isPrescriptionLocked(status)).toBe(locked);
  });
});
