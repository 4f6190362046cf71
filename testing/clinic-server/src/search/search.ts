/**
 * The header's search: the patients, doctors and appointments whose texts
 * hold every word of the query, case and accents aside, a few of each. Each
 * group answers only to the roles whose menu opens its page, and each hit
 * names that page with the query parameters it reads to show the record.
 */
import { seesAppointment } from '../appointments/appointments.ts';
import type { Account, Role } from '../model/accounts.ts';
import type { Appointment } from '../model/appointments.ts';
import type { Doctor } from '../model/doctors.ts';
import type { Lang } from '../model/language.ts';
import type { Patient } from '../model/patients.ts';
import { clinicToday } from '../shared/clinic-clock.ts';
import { accountName, bySearch, holds, maySeePatient, ofClinic } from '../shared/rules.ts';
import type { Store } from '../shared/store.ts';

/** Hits a group answers at most. */
export const HITS_PER_GROUP = 5;

export const SEARCH_GROUPS = ['patients', 'doctors', 'appointments'] as const;
export type SearchGroup = (typeof SEARCH_GROUPS)[number];

/** Who opens each group's page: the client's menu offers it to these roles only. */
export const SEARCH_GROUP_ROLES: Readonly<Record<SearchGroup, readonly Role[]>> = {
  patients: ['doctor', 'secretary', 'accountant', 'clinic_admin'],
  doctors: ['doctor', 'secretary', 'accountant', 'clinic_admin'],
  appointments: ['doctor', 'secretary', 'clinic_admin'],
};

export interface SearchHit {
  id: number;
  title: string;
  subtitle: string;
  route: string;
  query_params: Record<string, string>;
}

export type SearchResults = Record<SearchGroup, SearchHit[]>;

const TEXTS = {
  fr: { doctor: 'Dr', unassigned: 'Médecin à attribuer', at: 'à' },
  en: { doctor: 'Dr', unassigned: 'Doctor to be assigned', at: 'at' },
} as const;

function patientName(patient: Patient): string {
  return `${patient.first_name} ${patient.last_name}`;
}

/** "13/12/2026 à 09:30" or "2026-12-13 at 09:30". */
function when(appointment: Appointment, lang: Lang): string {
  const [year, month, day] = appointment.date.split('-');
  const date = lang === 'fr' ? `${day}/${month}/${year}` : appointment.date;
  return `${date} ${TEXTS[lang].at} ${appointment.time.slice(0, 5)}`;
}

export function search(store: Store, account: Account, query: string, lang: Lang): SearchResults {
  const results: SearchResults = { patients: [], doctors: [], appointments: [] };
  // Blanks alone would keep every row: they find nothing here.
  if (query.trim() === '') return results;
  const { data } = store;
  const opens = (group: SearchGroup) => holds(account, SEARCH_GROUP_ROLES[group]);
  const doctorAccount = (doctor: Doctor | undefined): Account | undefined => (doctor ? store.account(doctor.user) : undefined);
  const doctorName = (doctorId: number | null): string => {
    const user = doctorAccount(doctorId === null ? undefined : data.doctors.get(doctorId));
    return user ? `${TEXTS[lang].doctor} ${accountName(user)}` : '';
  };

  if (opens('patients')) {
    const visible = [...data.patients.values()].filter((patient) => maySeePatient(data.emergencyGrants, account, patient));
    const found = bySearch(visible, query, (patient) => ({
      texts: [patient.first_name, patient.last_name, patient.patient_number],
      phones: [patient.phone],
    }));
    // In the patient list's order, sorted after the search so that ten thousand rows cost one pass.
    found.sort(
      (a, b) =>
        a.last_name.localeCompare(b.last_name, 'fr') ||
        a.first_name.localeCompare(b.first_name, 'fr') ||
        a.patient_number.localeCompare(b.patient_number),
    );
    results.patients = found.slice(0, HITS_PER_GROUP).map((patient) => ({
      id: patient.id,
      title: patientName(patient),
      subtitle: [patient.patient_number, patient.phone].filter(Boolean).join(' · '),
      // The patient list reads its search text from `search`: the number finds this one patient.
      route: '/patients',
      query_params: { search: patient.patient_number },
    }));
  }

  if (opens('doctors')) {
    const rows = ofClinic(account, data.doctors.values()).flatMap((doctor) => {
      const user = doctorAccount(doctor);
      const department = doctor.department === null ? '' : (data.departments.get(doctor.department)?.name ?? '');
      return user ? [{ doctor, user, department }] : [];
    });
    const found = bySearch(rows, query, ({ doctor, user, department }) => ({
      texts: [user.first_name, user.last_name, doctor.specialty, department],
    }));
    found.sort(
      (a, b) =>
        a.user.last_name.localeCompare(b.user.last_name, 'fr') ||
        a.user.first_name.localeCompare(b.user.first_name, 'fr') ||
        a.doctor.id - b.doctor.id,
    );
    results.doctors = found.slice(0, HITS_PER_GROUP).map(({ doctor, user, department }) => ({
      id: doctor.id,
      title: `${TEXTS[lang].doctor} ${accountName(user)}`,
      // A department named as the specialty ("Pédiatrie") is said once.
      subtitle: [...new Set([doctor.specialty, department].filter(Boolean))].join(' · '),
      // The doctor list has no search of its own: it opens on every doctor, by name.
      route: '/doctors',
      query_params: {},
    }));
  }

  if (opens('appointments')) {
    const rows: { appointment: Appointment; patient: Patient }[] = [];
    for (const appointment of data.appointments.values()) {
      const patient = data.patients.get(appointment.patient);
      if (patient && seesAppointment(account, appointment, data.doctors)) rows.push({ appointment, patient });
    }
    const found = bySearch(rows, query, ({ appointment, patient }) => ({
      texts: [patient.first_name, patient.last_name, patient.patient_number, doctorName(appointment.doctor)],
    }));
    // The coming ones first, the nearest first; then the past ones, the latest first.
    const today = clinicToday();
    const key = ({ appointment }: { appointment: Appointment }) => `${appointment.date} ${appointment.time}`;
    found.sort((a, b) => {
      const aComing = a.appointment.date >= today;
      const bComing = b.appointment.date >= today;
      if (aComing !== bComing) return aComing ? -1 : 1;
      const order = key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : a.appointment.id - b.appointment.id;
      return aComing ? order : -order;
    });
    results.appointments = found.slice(0, HITS_PER_GROUP).map(({ appointment, patient }) => ({
      id: appointment.id,
      title: patientName(patient),
      subtitle: `${when(appointment, lang)} · ${doctorName(appointment.doctor) || TEXTS[lang].unassigned}`,
      // The appointment list shows the upcoming or the past ones, narrowed to a patient's number.
      route: '/appointments',
      query_params: { patientNumber: patient.patient_number, period: appointment.date >= today ? 'upcoming' : 'past' },
    }));
  }

  return results;
}
