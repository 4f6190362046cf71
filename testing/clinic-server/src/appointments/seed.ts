/**
 * The demo clinic's appointments, laid around the clinic's day at the time
 * of the reset: a full day today (arrivals with their queue numbers,
 * walk-ins, appointments waiting for a Cardiologie doctor, every status),
 * four weeks before and after, and, on request, thousands more for
 * benchmarks.
 */
import { parseTime, takeQueueNumber, ticketNumber } from './appointments.ts';
import type { Account } from '../model/accounts.ts';
import type { Appointment, AppointmentData, AppointmentStatus } from '../model/appointments.ts';
import type { DoctorData } from '../model/doctors.ts';
import type { Patient } from '../model/patients.ts';
import { addDays, clinicInstant } from '../shared/clinic-clock.ts';
import { accountByUsername } from '../shared/rules.ts';
import { pick, random } from '../shared/seeded-random.ts';

type Arrival = 'queue' | 'no_queue' | 'walk_in' | null;

type DemoAppointment = [
  time: string,
  /** Position in the demo patient list. */
  patient: number,
  /** Username of the doctor, or null for an appointment waiting in its department. */
  doctor: string | null,
  /** Department code; a doctor's appointment takes the doctor's department when this is undefined. */
  department: string | null | undefined,
  status: AppointmentStatus,
  arrival: Arrival,
  reason: string,
];

// Today. Walk-ins check in at their time.
const TODAY: DemoAppointment[] = [
  ['08:00', 0, 'doctor', undefined, 'completed', 'queue', 'Contrôle de tension'],
  ['08:00', 2, 'docdesk', undefined, 'completed', 'queue', 'Fièvre et toux'],
  ['08:15', 1, 'mdiouf', undefined, 'completed', 'queue', 'Palpitations'],
  ['08:30', 4, 'doctor2', undefined, 'completed', 'queue', 'Vaccination'],
  ['08:30', 3, 'doctor', undefined, 'confirmed', 'queue', 'Suivi après hospitalisation'],
  ['08:45', 6, 'docdesk', undefined, 'no_show', null, "Renouvellement d'ordonnance"],
  ['09:00', 5, 'ygaye', undefined, 'confirmed', 'queue', 'Bilan annuel'],
  ['09:00', 8, 'mdiouf', undefined, 'cancelled', null, 'Échographie cardiaque'],
  // Checked in before queue numbers were given: its ticket shows the bare ticket number.
  ['09:15', 14, 'doctor2', undefined, 'confirmed', 'no_queue', 'Contrôle de croissance'],
  ['09:30', 9, null, 'CARD', 'confirmed', 'queue', 'Douleur thoracique'],
  ['09:47:12', 10, 'docdesk', undefined, 'confirmed', 'walk_in', 'Douleurs abdominales'],
  ['10:00', 11, null, 'CARD', 'pending', null, 'Essoufflement'],
  ['10:05:40', 13, 'ygaye', undefined, 'confirmed', 'walk_in', 'Entorse de la cheville'],
  ['10:16:03', 15, null, 'CARD', 'confirmed', 'walk_in', 'Malaise'],
  ['10:30', 7, 'doctor', undefined, 'confirmed', null, "Résultats d'analyses"],
  ['10:30', 16, 'docdesk', undefined, 'pending', null, 'Certificat médical'],
  ['11:00', 17, 'mdiouf', undefined, 'confirmed', null, 'Holter ECG'],
  ['11:00', 19, 'doctor2', undefined, 'pending', null, 'Otite'],
  ['11:30', 18, 'doctor', undefined, 'pending', null, 'Suivi hypertension'],
  ['11:30', 20, 'docdesk', undefined, 'confirmed', null, 'Diabète : suivi'],
  ['12:00', 21, null, 'CARD', 'pending', null, 'Bilan cardiaque'],
  ['14:00', 22, 'ygaye', undefined, 'pending', null, 'Consultation'],
  ['14:00', 23, 'doctor', undefined, 'cancelled', null, 'Consultation de contrôle'],
  ['14:30', 24, 'mdiouf', undefined, 'pending', null, "Douleurs à l'effort"],
  ['14:30', 25, 'docdesk', undefined, 'pending', null, 'Vaccin contre la grippe'],
  ['15:00', 26, null, 'CARD', 'confirmed', null, 'Hypertension'],
  ['15:00', 32, 'doctor2', undefined, 'confirmed', null, 'Rappel de vaccin'],
  ['15:30', 27, 'doctor', undefined, 'confirmed', null, 'Échographie de contrôle'],
  ['16:00', 31, null, 'MG', 'pending', null, 'Lombalgie'],
  ['16:30', 29, 'docdesk', undefined, 'pending', null, 'Consultation'],
  ['17:00', 33, 'doctor', undefined, 'pending', null, 'Suivi'],
];

/** Three days ago and still pending: nobody closed it. */
const OVERDUE: DemoAppointment = ['11:00', 1, 'doctor', undefined, 'pending', null, 'Contrôle ECG'];

// The weeks around today: three a day, Sundays off.
const ROUND_TIMES = ['09:00', '10:30', '15:00'];
const ROUND_DOCTORS = ['doctor', 'mdiouf', 'doctor2', 'docdesk', 'ygaye', 'doctor', null] as const;
const ROUND_REASONS = ['Consultation de suivi', 'Bilan sanguin', 'Contrôle', 'Douleurs articulaires', 'Vaccination', '', 'Renouvellement de traitement'];
const PAST_STATUSES: AppointmentStatus[] = ['completed', 'completed', 'completed', 'no_show', 'completed', 'cancelled'];
const FUTURE_STATUSES: AppointmentStatus[] = ['pending', 'confirmed', 'pending', 'pending', 'cancelled', 'confirmed'];
const ROUND_WEEKS = 4;

// Generated ones: from eighteen months back to four months ahead, by quarter hours.
const GENERATED_DAYS_BEFORE = 540;
const GENERATED_DAYS_AFTER = 120;
const GENERATED_SLOTS = Array.from({ length: 40 }, (_, slot) => `${String(8 + Math.floor(slot / 4)).padStart(2, '0')}:${String((slot % 4) * 15).padStart(2, '0')}`);

export interface AppointmentSeedOptions {
  /** The clinic's day and instant the data are laid around. */
  today: string;
  now: Date;
  /** At least this many appointments: the demo ones, then generated ones (benchmarks). */
  count?: number;
}

function isSunday(day: string): boolean {
  return new Date(`${day}T00:00:00Z`).getUTCDay() === 0;
}

/** Patients arrive ten minutes early; appointments are booked a week ahead. */
const ARRIVAL_AHEAD_MS = 10 * 60_000;
const BOOKED_AHEAD_MS = 7 * 86_400_000;

export function seedAppointments(
  clinic: number,
  accounts: Map<number, Account>,
  { doctors, departments }: DoctorData,
  patients: Map<number, Patient>,
  options: AppointmentSeedOptions,
): AppointmentData {
  const { today, now } = options;
  const appointments = new Map<number, Appointment>();
  const queueNumbers = new Map<string, number>();
  // Who is busy when, so that no two seeded appointments clash.
  const taken = new Set<string>();
  const demoPatients = [...patients.values()].slice(0, 38);
  const doctorOf = (username: string) => doctors.get(accountByUsername(accounts, username).doctor_id!)!;
  const departmentOf = (code: string) => [...departments.values()].find((department) => department.code === code)!.id;
  const notAfterNow = (instant: number) => new Date(Math.min(instant, now.getTime()));

  // Checked in before queue numbers were given.
  const arrivedWithoutNumber = new Set<number>();

  const add = (fields: Omit<Appointment, 'id' | 'clinic' | 'ticket_number' | 'queue_number' | 'checked_in_at' | 'created_at'>, arrival: Arrival) => {
    const minute = fields.time.slice(0, 5);
    const keys = [`p${fields.patient}/${fields.date}/${minute}`];
    if (fields.doctor !== null) keys.push(`d${fields.doctor}/${fields.date}/${minute}`);
    if (keys.some((key) => taken.has(key))) return;
    keys.forEach((key) => taken.add(key));

    const id = appointments.size + 1;
    const slot = clinicInstant(fields.date, fields.time).getTime();
    const arrivedAt = arrival === null ? null : notAfterNow(arrival === 'walk_in' ? slot : slot - ARRIVAL_AHEAD_MS);
    const bookedAt = arrival === 'walk_in' ? arrivedAt! : notAfterNow(slot - BOOKED_AHEAD_MS);
    appointments.set(id, {
      id,
      clinic,
      ...fields,
      checked_in_at: arrivedAt?.toISOString() ?? null,
      ticket_number: ticketNumber(id),
      queue_number: null,
      created_at: bookedAt.toISOString(),
    });
    if (arrival === 'no_queue') arrivedWithoutNumber.add(id);
  };

  const addDemo = (date: string, [time, position, username, code, status, arrival, reason]: DemoAppointment) => {
    const doctor = username === null ? null : doctorOf(username);
    const department = code === undefined ? (doctor?.department ?? null) : code === null ? null : departmentOf(code);
    add({ patient: demoPatients[position]!.id, doctor: doctor?.id ?? null, department, date, time: parseTime(time)!, reason, status }, arrival);
  };

  for (let offset = -ROUND_WEEKS * 7; offset <= ROUND_WEEKS * 7; offset++) {
    const date = addDays(today, offset);
    if (offset === 0 || isSunday(date)) continue;
    ROUND_TIMES.forEach((time, slot) => {
      const turn = Math.abs(offset) * ROUND_TIMES.length + slot;
      const statuses = offset < 0 ? PAST_STATUSES : FUTURE_STATUSES;
      const status = statuses[turn % statuses.length]!;
      // Only days to come still wait for a doctor.
      const username = ROUND_DOCTORS[turn % ROUND_DOCTORS.length] ?? (offset < 0 ? 'doctor' : null);
      const code = username === null ? (turn % 2 === 0 ? 'CARD' : 'PED') : undefined;
      const position = (turn * 7) % demoPatients.length;
      if (!demoPatients[position]!.is_active) return;
      addDemo(date, [time, position, username, code, status, status === 'completed' ? 'queue' : null, ROUND_REASONS[turn % ROUND_REASONS.length]!]);
    });
  }
  addDemo(addDays(today, -3), OVERDUE);
  for (const demo of TODAY) addDemo(today, demo);

  const patientPool = [...patients.values()].filter((patient) => patient.is_active);
  const doctorPool = [...doctors.values()].filter((doctor) => doctor.is_active);
  const waitingIn = ['CARD', 'PED'].map(departmentOf);
  const next = random(20260311);
  while (appointments.size < (options.count ?? 0)) {
    const offset = Math.floor(next() * (GENERATED_DAYS_BEFORE + GENERATED_DAYS_AFTER + 1)) - GENERATED_DAYS_BEFORE;
    const date = addDays(today, offset);
    if (offset === 0 || isSunday(date)) continue;
    const past = offset < 0;
    const unassigned = !past && next() < 0.15;
    const doctor = unassigned ? null : pick(next, doctorPool);
    const roll = next();
    const status: AppointmentStatus = past
      ? roll < 0.78 ? 'completed' : roll < 0.86 ? 'no_show' : 'cancelled'
      : roll < 0.6 ? 'pending' : roll < 0.9 ? 'confirmed' : 'cancelled';
    add(
      {
        patient: pick(next, patientPool).id,
        doctor: doctor?.id ?? null,
        department: doctor ? doctor.department : pick(next, waitingIn),
        date,
        time: `${pick(next, GENERATED_SLOTS)}:00`,
        reason: pick(next, ROUND_REASONS),
        status,
      },
      status === 'completed' ? 'queue' : null,
    );
  }

  // Numbers in the order of arrival, each day's queues from 1.
  const arrivals = [...appointments.values()]
    .filter((appointment) => appointment.checked_in_at !== null && !arrivedWithoutNumber.has(appointment.id))
    // Instants written by toISOString sort as text.
    .sort((a, b) => (a.checked_in_at! < b.checked_in_at! ? -1 : a.checked_in_at! > b.checked_in_at! ? 1 : a.id - b.id));
  for (const appointment of arrivals) {
    appointment.queue_number = takeQueueNumber(queueNumbers, clinic, appointment.date, appointment.department);
  }
  return { appointments, queueNumbers };
}
