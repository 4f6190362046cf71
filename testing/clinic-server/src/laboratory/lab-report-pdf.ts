/**
 * A laboratory order's result report, in the request's language: the
 * clinic, the patient, the prescriber, the dates, each test's value with its
 * unit and reference range, a mark on values out of range, and every
 * correction with the value it replaced and its reason.
 */
import type { Clinic } from '../model/accounts.ts';
import type { LabOrder } from '../model/laboratory.ts';
import type { Lang } from '../model/language.ts';
import { moneyText } from '../model/money.ts';
import type { Patient } from '../model/patients.ts';
import { clinicDayOf, clinicTimeOf } from '../shared/clinic-clock.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay, localeOf } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: "Résultats d'analyses",
    order: 'N° de demande',
    patientNumber: 'N° patient',
    dateOfBirth: 'Date de naissance',
    prescriber: 'Médecin prescripteur',
    requestedAt: 'Demandée le',
    collectedAt: 'Prélevée le',
    validatedAt: 'Validée le',
    validatedBy: 'Validée par',
    clinicalNote: 'Renseignements cliniques',
    results: 'Résultats',
    test: 'Examen',
    value: 'Résultat',
    unit: 'Unité',
    reference: 'Valeurs de référence',
    flag: 'Interprétation',
    abnormal: 'Hors norme',
    comment: 'Commentaire',
    corrections: 'Corrections',
    correctionLine: (test: string, old: string, now: string, when: string, reason: string) =>
      `${test} : ${old} remplacé par ${now} le ${when}. Motif : ${reason}`,
    legend: '* Valeur hors des valeurs de référence.',
    advice: "Votre médecin reste votre interlocuteur pour l'interprétation de ces résultats.",
  },
  en: {
    title: 'Laboratory results',
    order: 'Order no.',
    patientNumber: 'Patient ID',
    dateOfBirth: 'Date of birth',
    prescriber: 'Ordering doctor',
    requestedAt: 'Requested on',
    collectedAt: 'Collected on',
    validatedAt: 'Validated on',
    validatedBy: 'Validated by',
    clinicalNote: 'Clinical information',
    results: 'Results',
    test: 'Test',
    value: 'Result',
    unit: 'Unit',
    reference: 'Reference range',
    flag: 'Interpretation',
    abnormal: 'Out of range',
    comment: 'Comment',
    corrections: 'Corrections',
    correctionLine: (test: string, old: string, now: string, when: string, reason: string) =>
      `${test}: ${old} replaced by ${now} on ${when}. Reason: ${reason}`,
    legend: '* Value outside the reference range.',
    advice: 'Please talk to your doctor about what these results mean for you.',
  },
} as const;

export interface LabReportInput {
  clinic: Clinic;
  logo?: Uint8Array | null;
  order: LabOrder;
  patient: Patient;
  /** How the prescribing doctor is named ("Dr …"). */
  doctor: string;
  validatedBy: string;
  /** The name of an account, by id, as the answers show it. */
  nameOf: (account: number) => string;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the document is printed. */
  day: string;
}

/** A bound in hundredths as its shortest number, in the language's manner: 3.5, "3,5". */
function boundText(hundredths: number, lang: Lang): string {
  return new Intl.NumberFormat(localeOf(lang), { maximumFractionDigits: 2, useGrouping: false }).format(Number(moneyText(hundredths)));
}

/** The range as the pages write it: "3,5 – 5", "≥ 12,5", "≤ 200", "—". */
export function rangeText(low: number | null, high: number | null, lang: Lang): string {
  if (low !== null && high !== null) return `${boundText(low, lang)} – ${boundText(high, lang)}`;
  if (low !== null) return `≥ ${boundText(low, lang)}`;
  if (high !== null) return `≤ ${boundText(high, lang)}`;
  return '—';
}

/** An instant as the clinic's day and time: "14/01/2026 09:30". */
function moment(iso: string | null, lang: Lang): string {
  if (iso === null) return '—';
  const instant = new Date(iso);
  return `${formatDay(clinicDayOf(instant), lang)} ${clinicTimeOf(instant).slice(0, 5)}`;
}

export async function labReportPdf(input: LabReportInput): Promise<Uint8Array> {
  const { order, patient, lang } = input;
  const t = TEXTS[lang];
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: input.clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${order.number}`,
    day: input.day,
    footer: `${input.clinic.name} · ${order.number} · ${patient.patient_number}`,
  });

  pdf.heading(`${patient.first_name} ${patient.last_name}`, 1);
  pdf.keyValues([
    [t.order, order.number],
    [t.patientNumber, patient.patient_number],
    [t.dateOfBirth, formatDay(patient.date_of_birth, lang)],
    [t.prescriber, input.doctor],
    [t.requestedAt, moment(order.created_at, lang)],
    [t.collectedAt, moment(order.collected_at, lang)],
    [t.validatedAt, moment(order.validated_at, lang)],
    [t.validatedBy, input.validatedBy || '—'],
  ]);
  if (order.clinical_note.trim() !== '') {
    pdf.heading(t.clinicalNote);
    pdf.paragraph(order.clinical_note);
  }

  pdf.heading(t.results);
  pdf.table({
    columns: [
      { title: t.test, width: 135 },
      { title: t.value, width: 70, align: 'right' },
      { title: t.unit, width: 50 },
      { title: t.reference, width: 85 },
      { title: t.flag, width: 90 },
      { title: t.comment, width: 110 },
    ],
    rows: order.items.map((item) => {
      const result = item.result;
      const abnormal = result?.is_abnormal === true;
      return [
        `${item.test_name} (${item.test_code})`,
        result === null || result.value === '' ? '—' : `${result.value}${abnormal ? ' *' : ''}`,
        item.unit,
        rangeText(item.reference_min, item.reference_max, lang),
        abnormal ? t.abnormal : '',
        result?.comment ?? '',
      ];
    }),
  });
  if (order.items.some((item) => item.result?.is_abnormal === true)) pdf.paragraph(t.legend, { size: 9, muted: true });

  // Every replaced value, oldest first, each with the reason it was replaced for.
  const corrections = order.items.flatMap((item) =>
    item.history.map((entry, index) => {
      const next = item.history[index + 1]?.value ?? item.result?.value ?? '';
      return t.correctionLine(item.test_name, entry.value, next, moment(entry.superseded_at, lang), entry.reason);
    }),
  );
  if (corrections.length > 0) {
    pdf.heading(t.corrections);
    for (const line of corrections) pdf.paragraph(line, { size: 9 });
  }
  pdf.paragraph(t.advice, { size: 9, muted: true });
  return pdf.save();
}
