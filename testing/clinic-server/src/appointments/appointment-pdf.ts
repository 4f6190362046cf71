/**
 * The two papers of an appointment, in the request's language: the slip
 * handed over when it is booked (day, time, doctor or department, and the
 * patient number as a barcode the front desk scans; never the reason), and
 * the queue ticket printed at check-in.
 */
import { queueText } from './appointments.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Appointment } from '../model/appointments.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { clinicDayOf, clinicTimeOf } from '../shared/clinic-clock.ts';
import { code128Bars, QUIET_ZONE } from '../shared/pdf/code128.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    slip: 'Rendez-vous',
    date: 'Date',
    time: 'Heure',
    doctor: 'Médecin',
    department: 'Département',
    slipNote: "Présentez ce ticket à l'accueil le jour du rendez-vous : le code-barres donne votre numéro de patient.",
    ticket: 'Ticket de passage',
    ticketNumber: 'N° de ticket',
    checkedInAt: 'Arrivée',
    ticketNote: 'Gardez ce ticket et attendez que votre numéro soit appelé.',
  },
  en: {
    slip: 'Appointment',
    date: 'Date',
    time: 'Time',
    doctor: 'Doctor',
    department: 'Department',
    slipNote: 'Show this slip at the front desk on the day of the appointment: the barcode gives your patient number.',
    ticket: 'Queue ticket',
    ticketNumber: 'Ticket No.',
    checkedInAt: 'Checked in',
    ticketNote: 'Keep this ticket and wait until your number is called.',
  },
} as const;

interface PaperInput {
  clinic: Clinic;
  /** The clinic's print logo (PNG or JPEG), when it has one. */
  logo?: Uint8Array | null;
  appointment: Appointment;
  /** The department's name, or null. */
  department: string | null;
  lang: Lang;
  /** The clinic's day (YYYY-MM-DD) the paper is printed. */
  day: string;
}

export interface SlipInput extends PaperInput {
  patient: Patient;
  /** The doctor's name, or null while the appointment waits for one. */
  doctor: string | null;
}

/** A page under the clinic's band, `title` in the band, the ticket number in the footer. */
function paper(input: PaperInput, title: string, subject: string): Promise<PdfDocument> {
  return PdfDocument.create({
    lang: input.lang,
    clinic: { name: input.clinic.name, logo: input.logo },
    title,
    metadataTitle: `${title} ${subject}`,
    day: input.day,
    footer: `${input.clinic.name} · ${input.appointment.ticket_number}`,
  });
}

export async function appointmentSlipPdf(input: SlipInput): Promise<Uint8Array> {
  const { appointment, patient, lang } = input;
  const t = TEXTS[lang];
  const pdf = await paper(input, t.slip, appointment.date);
  pdf.heading(`${patient.first_name} ${patient.last_name}`, 1);
  const where: [string, string][] = [];
  if (input.doctor !== null) where.push([t.doctor, `Dr ${input.doctor}`]);
  if (input.department !== null) where.push([t.department, input.department]);
  pdf.keyValues([[t.date, formatDay(appointment.date, lang)], [t.time, appointment.time.slice(0, 5)], ...where], 4);
  pdf.space(12);
  pdf.barcode(code128Bars(patient.patient_number), patient.patient_number, { quietZone: QUIET_ZONE });
  pdf.paragraph(t.slipNote, { size: 9, muted: true });
  return pdf.save();
}

export async function appointmentTicketPdf(input: PaperInput): Promise<Uint8Array> {
  const { appointment, lang } = input;
  const t = TEXTS[lang];
  const arrived = new Date(appointment.checked_in_at!);
  const pdf = await paper(input, t.ticket, appointment.ticket_number);
  pdf.heading(queueText(appointment, input.department, lang), 1);
  pdf.keyValues([
    [t.ticketNumber, appointment.ticket_number],
    [t.checkedInAt, `${formatDay(clinicDayOf(arrived), lang)} ${clinicTimeOf(arrived).slice(0, 5)}`],
  ]);
  pdf.paragraph(t.ticketNote, { size: 9, muted: true });
  return pdf.save();
}
