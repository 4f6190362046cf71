/**
 * A prescription as a PDF, in the request's language: the patient, the
 * doctor, every medication line in full, the notes, and a mark across the
 * page while it is a draft or once it is cancelled.
 */
import type { Clinic } from '../model/accounts.ts';
import type { Consultation, Prescription, PrescriptionStatus } from '../model/consultations.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { clinicDayOf, clinicTimeOf } from '../shared/clinic-clock.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, localeOf } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: 'Ordonnance',
    patientNumber: 'N° patient',
    dateOfBirth: 'Date de naissance',
    doctor: 'Médecin',
    date: 'Date',
    consultation: 'Consultation du',
    status: 'Statut',
    medications: 'Médicaments',
    medication: 'Médicament',
    dosage: 'Dosage',
    frequency: 'Fréquence',
    duration: 'Durée',
    quantity: 'Quantité',
    instructions: 'Instructions',
    notes: 'Notes',
    statuses: { draft: 'Brouillon', validated: 'Validée', cancelled: 'Annulée' },
    marks: { draft: 'BROUILLON', cancelled: 'ANNULÉE' },
    warnings: {
      draft: "Brouillon : ce document n'est pas une ordonnance valable.",
      cancelled: 'Ordonnance annulée : ne pas délivrer.',
    },
  },
  en: {
    title: 'Prescription',
    patientNumber: 'Patient ID',
    dateOfBirth: 'Date of birth',
    doctor: 'Doctor',
    date: 'Date',
    consultation: 'Consultation of',
    status: 'Status',
    medications: 'Medications',
    medication: 'Medication',
    dosage: 'Dosage',
    frequency: 'Frequency',
    duration: 'Duration',
    quantity: 'Quantity',
    instructions: 'Instructions',
    notes: 'Notes',
    statuses: { draft: 'Draft', validated: 'Finalized', cancelled: 'Cancelled' },
    marks: { draft: 'DRAFT', cancelled: 'CANCELLED' },
    warnings: {
      draft: 'Draft: this document is not a valid prescription.',
      cancelled: 'Cancelled prescription: do not dispense.',
    },
  },
} as const;

export interface PrescriptionPdfInput {
  clinic: Clinic;
  /** The clinic's print logo (PNG or JPEG), when it has one. */
  logo?: Uint8Array | null;
  prescription: Prescription;
  patient: Patient;
  /** How the prescribing doctor is named ("Dr …"). */
  doctor: string;
  consultation: Consultation | null;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the document is printed. */
  day: string;
}

/** A quantity with the language's decimal sign: "1,5" in French, "1.5" in English. */
export function formatQuantity(quantity: number, lang: Lang): string {
  return new Intl.NumberFormat(localeOf(lang), { maximumFractionDigits: 3 }).format(quantity);
}

/** An instant as the clinic's day and time: "14/01/2026 09:30". */
function clinicMoment(iso: string, lang: Lang): string {
  const instant = new Date(iso);
  return `${formatDay(clinicDayOf(instant), lang)} ${clinicTimeOf(instant).slice(0, 5)}`;
}

function isMarked(status: PrescriptionStatus): status is 'draft' | 'cancelled' {
  return status !== 'validated';
}

export async function prescriptionPdf(input: PrescriptionPdfInput): Promise<Uint8Array> {
  const { prescription, patient, lang } = input;
  const t = TEXTS[lang];
  const marked = isMarked(prescription.status) ? prescription.status : null;
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: input.clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${patient.patient_number}`,
    day: input.day,
    footer: `${input.clinic.name} · ${patient.patient_number}`,
  });

  if (marked !== null) pdf.stamp(t.marks[marked]);
  pdf.heading(`${patient.first_name} ${patient.last_name}`, 1);
  if (marked !== null) pdf.paragraph(t.warnings[marked], { bold: true });
  pdf.keyValues([
    [t.patientNumber, patient.patient_number],
    [t.dateOfBirth, formatDay(patient.date_of_birth, lang)],
    [t.doctor, input.doctor],
    [t.date, formatDay(clinicDayOf(new Date(prescription.created_at)), lang)],
    [t.consultation, input.consultation === null ? '—' : clinicMoment(input.consultation.date, lang)],
    [t.status, t.statuses[prescription.status]],
  ]);

  pdf.heading(t.medications);
  pdf.table({
    columns: [
      // Room for a two-digit line number and for the quantity's heading on one line.
      { title: '#', width: 30 },
      { title: t.medication, width: 104 },
      { title: t.dosage, width: 66 },
      { title: t.frequency, width: 74 },
      { title: t.duration, width: 56 },
      { title: t.quantity, width: 64, align: 'right' },
      { title: t.instructions, width: 106 },
    ],
    rows: prescription.items.map((item, index) => [
      String(index + 1),
      item.medication_name,
      item.dosage,
      item.frequency,
      item.duration,
      formatQuantity(item.quantity, lang),
      item.instructions,
    ]),
  });

  if (prescription.notes.trim() !== '') {
    pdf.heading(t.notes);
    pdf.paragraph(prescription.notes);
  }
  return pdf.save();
}
