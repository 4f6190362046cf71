/**
 * The activity report: what the clinic did over a period (new patients,
 * appointments, consultations, by status and by doctor), in the request's
 * language.
 */
import type { Clinic } from '../model/accounts.ts';
import { type Appointment, APPOINTMENT_STATUSES, type AppointmentStatus } from '../model/appointments.ts';
import { type Consultation, CONSULTATION_STATUSES, type ConsultationStatus } from '../model/consultations.ts';
import type { Lang } from '../model/language.ts';
import { PdfDocument } from '../shared/pdf/document.ts';
import { formatDay } from '../shared/pdf/format.ts';

const TEXTS = {
  fr: {
    title: "Rapport d'activité",
    period: (from: string, to: string) => `Période du ${from} au ${to}`,
    newPatients: 'Nouveaux patients',
    appointments: 'Rendez-vous',
    consultations: 'Consultations',
    byStatus: 'Par statut',
    status: 'Statut',
    count: 'Nombre',
    byDoctor: 'Par médecin',
    doctor: 'Médecin',
    unassigned: 'Sans médecin attribué',
    none: 'Aucune activité sur la période.',
    appointmentStatuses: { pending: 'En attente', confirmed: 'Confirmé', completed: 'Terminé', cancelled: 'Annulé', no_show: 'Absence' },
    consultationStatuses: { draft: 'Brouillon', completed: 'Terminée', validated: 'Validée' },
  },
  en: {
    title: 'Activity report',
    period: (from: string, to: string) => `Period from ${from} to ${to}`,
    newPatients: 'New patients',
    appointments: 'Appointments',
    consultations: 'Consultations',
    byStatus: 'By status',
    status: 'Status',
    count: 'Count',
    byDoctor: 'By doctor',
    doctor: 'Doctor',
    unassigned: 'No doctor assigned',
    none: 'No activity in the period.',
    appointmentStatuses: { pending: 'Pending', confirmed: 'Confirmed', completed: 'Completed', cancelled: 'Cancelled', no_show: 'No-show' },
    consultationStatuses: { draft: 'Draft', completed: 'Completed', validated: 'Finalized' },
  },
} as const;

export interface ActivityInput {
  clinic: Clinic;
  logo?: Uint8Array | null;
  lang: Lang;
  /** The clinic's day the report is printed. */
  day: string;
  /** The period's first and last clinic days (YYYY-MM-DD), both included. */
  from: string;
  to: string;
  /** What happened in the period, already chosen by the caller. */
  newPatients: number;
  appointments: Pick<Appointment, 'status' | 'doctor'>[];
  consultations: Pick<Consultation, 'status' | 'doctor'>[];
  /** Display names of the doctors, by profile id. */
  doctorNames: Map<number, string>;
}

export async function activityReportPdf(input: ActivityInput): Promise<Uint8Array> {
  const { lang, clinic } = input;
  const t = TEXTS[lang];
  const number = (count: number) => new Intl.NumberFormat(lang === 'fr' ? 'fr-FR' : 'en-US').format(count);
  const pdf = await PdfDocument.create({
    lang,
    clinic: { name: clinic.name, logo: input.logo },
    title: t.title,
    metadataTitle: `${t.title} ${input.from} – ${input.to}`,
    day: input.day,
    footer: `${clinic.name} · ${t.title}`,
  });

  pdf.heading(t.period(formatDay(input.from, lang), formatDay(input.to, lang)), 1);
  pdf.keyValues([
    [t.newPatients, number(input.newPatients)],
    [t.appointments, number(input.appointments.length)],
    [t.consultations, number(input.consultations.length)],
  ]);

  const statusRows = <S extends string>(statuses: readonly S[], rows: { status: S }[], labels: Record<S, string>) =>
    statuses.map((status) => [labels[status], number(rows.filter((row) => row.status === status).length)]);
  pdf.heading(`${t.appointments} — ${t.byStatus.toLowerCase()}`);
  pdf.table({
    columns: [{ title: t.status, width: 3 }, { title: t.count, width: 1, align: 'right' }],
    rows: statusRows<AppointmentStatus>(APPOINTMENT_STATUSES, input.appointments, t.appointmentStatuses),
  });
  pdf.heading(`${t.consultations} — ${t.byStatus.toLowerCase()}`);
  pdf.table({
    columns: [{ title: t.status, width: 3 }, { title: t.count, width: 1, align: 'right' }],
    rows: statusRows<ConsultationStatus>(CONSULTATION_STATUSES, input.consultations, t.consultationStatuses),
  });

  // Doctors with any activity, by name; appointments still waiting for a doctor last.
  const byDoctor = new Map<number | null, { appointments: number; consultations: number }>();
  const tally = (doctor: number | null, key: 'appointments' | 'consultations') => {
    const counts = byDoctor.get(doctor) ?? { appointments: 0, consultations: 0 };
    counts[key]++;
    byDoctor.set(doctor, counts);
  };
  for (const appointment of input.appointments) tally(appointment.doctor, 'appointments');
  for (const consultation of input.consultations) tally(consultation.doctor, 'consultations');
  const name = (doctor: number | null) => (doctor === null ? t.unassigned : (input.doctorNames.get(doctor) ?? String(doctor)));
  const doctors = [...byDoctor.keys()].sort((a, b) =>
    a === null ? 1 : b === null ? -1 : name(a).localeCompare(name(b), lang),
  );
  pdf.heading(t.byDoctor);
  pdf.table({
    columns: [
      { title: t.doctor, width: 3 },
      { title: t.appointments, width: 1.2, align: 'right' },
      { title: t.consultations, width: 1.2, align: 'right' },
    ],
    rows: doctors.map((doctor) => [name(doctor), number(byDoctor.get(doctor)!.appointments), number(byDoctor.get(doctor)!.consultations)]),
    empty: t.none,
  });
  return pdf.save();
}
