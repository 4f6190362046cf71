/**
 * A hospital stay's summary as a PDF, in the request's language: the stay's
 * facts, its bed history, the reason, the discharge summary (wrapped, line
 * breaks kept) and the last vital signs taken.
 */
import { vitalValue } from './hospitalization.ts';
import { STAY_STATUS_TEXTS } from './wards.ts';
import type { Clinic } from '../model/accounts.ts';
import { type BedMove, type StayStatus, VITAL_FIELDS, type VitalKey, type VitalSet } from '../model/hospitalization.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, formatMoment } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: 'Résumé de séjour',
    stayNumber: 'N° de séjour',
    patientNumber: 'N° patient',
    status: 'Statut',
    department: 'Service',
    bed: 'Lit',
    doctor: 'Médecin référent',
    plannedFor: 'Date prévue',
    admittedAt: 'Admis le',
    dischargedAt: 'Sorti le',
    nights: 'Nuitées',
    invoice: 'Facture',
    bedHistory: 'Historique des lits',
    date: 'Date',
    from: 'Lit quitté',
    to: 'Lit occupé',
    moveReason: 'Motif',
    by: 'Par',
    noMoves: 'Aucun lit occupé.',
    reason: "Motif d'hospitalisation",
    dischargeSummary: 'Synthèse de sortie',
    noSummary: 'Aucune synthèse rédigée.',
    lastVitals: 'Dernières constantes',
    noVitals: 'Aucune constante enregistrée.',
    recordedAt: 'Saisies le {at} par {by}',
  },
  en: {
    title: 'Hospital stay summary',
    stayNumber: 'Stay no.',
    patientNumber: 'Patient ID',
    status: 'Status',
    department: 'Department',
    bed: 'Bed',
    doctor: 'Attending doctor',
    plannedFor: 'Planned date',
    admittedAt: 'Admitted on',
    dischargedAt: 'Discharged on',
    nights: 'Nights',
    invoice: 'Invoice',
    bedHistory: 'Bed history',
    date: 'Date',
    from: 'Bed left',
    to: 'Bed taken',
    moveReason: 'Reason',
    by: 'By',
    noMoves: 'No bed taken.',
    reason: 'Reason for admission',
    dischargeSummary: 'Discharge summary',
    noSummary: 'No summary written.',
    lastVitals: 'Last vital signs',
    noVitals: 'No vital signs recorded.',
    recordedAt: 'Recorded on {at} by {by}',
  },
} as const;

const VITAL_LABELS: Record<Lang, Record<VitalKey, string>> = {
  fr: {
    temperature: 'Température',
    systolic: 'Tension systolique',
    diastolic: 'Tension diastolique',
    pulse: 'Pouls',
    respiratory_rate: 'Fréquence respiratoire',
    oxygen_saturation: 'Saturation en oxygène',
    weight: 'Poids',
    pain: 'Douleur',
  },
  en: {
    temperature: 'Temperature',
    systolic: 'Systolic pressure',
    diastolic: 'Diastolic pressure',
    pulse: 'Pulse',
    respiratory_rate: 'Respiratory rate',
    oxygen_saturation: 'Oxygen saturation',
    weight: 'Weight',
    pain: 'Pain',
  },
};

/** The stay as its answer writes it. */
export interface PrintedStay {
  number: string;
  status: StayStatus;
  department_name: string;
  room_number: string | null;
  bed_label: string | null;
  doctor_display: string;
  reason: string;
  planned_for: string | null;
  admitted_at: string | null;
  discharged_at: string | null;
  nights: number | null;
  invoice_number: string | null;
  discharge_summary: string;
  transfers: BedMove[];
}

export interface StaySummaryInput {
  clinic: Clinic;
  logo?: Uint8Array | null;
  stay: PrintedStay;
  patient: Patient;
  /** The latest set of vital signs, if any. */
  lastVitals: VitalSet | null;
  /** The recorder of that set, as named to others. */
  lastVitalsBy?: string;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the summary is dated. */
  day: string;
}

export async function stayPdf(input: StaySummaryInput): Promise<Uint8Array> {
  const { clinic, stay, patient, lang } = input;
  const t = TEXTS[lang];
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${stay.number}`,
    day: input.day,
    footer: `${clinic.name} · ${stay.number} · ${patient.patient_number}`,
  });

  pdf.heading(`${patient.first_name} ${patient.last_name}`, 1);
  const facts: [string, string][] = [
    [t.stayNumber, stay.number],
    [t.patientNumber, patient.patient_number],
    [t.status, STAY_STATUS_TEXTS[lang][stay.status]],
    [t.department, stay.department_name],
    [t.bed, stay.room_number ? `${stay.room_number} — ${stay.bed_label ?? ''}` : '—'],
  ];
  if (stay.doctor_display !== '') facts.push([t.doctor, stay.doctor_display]);
  if (stay.status === 'planned' && stay.planned_for) facts.push([t.plannedFor, formatDay(stay.planned_for, lang)]);
  if (stay.admitted_at) facts.push([t.admittedAt, formatMoment(stay.admitted_at, lang)]);
  if (stay.discharged_at) facts.push([t.dischargedAt, formatMoment(stay.discharged_at, lang)]);
  if (stay.nights !== null) facts.push([t.nights, String(stay.nights)]);
  if (stay.invoice_number) facts.push([t.invoice, stay.invoice_number]);
  pdf.keyValues(facts);

  pdf.heading(t.bedHistory);
  pdf.table({
    columns: [
      { title: t.date, width: 104 },
      { title: t.from, width: 112 },
      { title: t.to, width: 112 },
      { title: t.moveReason, width: 92 },
      { title: t.by, width: 92 },
    ],
    rows: stay.transfers.map((move) => [formatMoment(move.transferred_at, lang), move.from_bed ?? '', move.to_bed, move.reason, move.transferred_by]),
    empty: t.noMoves,
  });

  pdf.heading(t.reason);
  pdf.paragraph(stay.reason);

  pdf.heading(t.dischargeSummary);
  // Wrapped to the page, the writer's line breaks kept.
  if (stay.discharge_summary.trim() === '') pdf.paragraph(t.noSummary, { muted: true });
  else pdf.paragraph(stay.discharge_summary);

  pdf.heading(t.lastVitals);
  const set = input.lastVitals;
  if (set === null) {
    pdf.paragraph(t.noVitals, { muted: true });
  } else {
    pdf.paragraph(t.recordedAt.replace('{at}', formatMoment(set.recorded_at, lang)).replace('{by}', input.lastVitalsBy ?? ''), { size: 8.5, muted: true });
    const measured = VITAL_FIELDS.filter(({ key }) => vitalValue(set, key) !== null);
    pdf.keyValues(measured.map(({ key, unit }) => [VITAL_LABELS[lang][key], `${numberText(vitalValue(set, key)!, lang)}${unit.startsWith('/') ? '' : ' '}${unit}`]), 4);
  }
  return pdf.save();
}

/** "37,5" in French, "37.5" in English. */
function numberText(value: number | string, lang: Lang): string {
  const text = String(value);
  return lang === 'fr' ? text.replace('.', ',') : text;
}
