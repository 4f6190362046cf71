/**
 * What the demo patient account "patient" (Ousmane Gueye) finds in the
 * portal beyond the clinic's own demo data: a dozen appointments around the
 * clinic clock (one within the next 24 hours, which he can no longer
 * cancel), and an invoice in each status. Laid last, so the records of the
 * other demo data keep their ids and numbers. The portal's benchmark asks
 * for 500 appointments (his laboratory orders come from the laboratory's
 * seed).
 */
import { clashOf, ticketNumber } from '../appointments/appointments.ts';
import { cancelWithStock } from '../billing/invoice-stock.ts';
import { createDraft, issueInvoice, type LineInput } from '../billing/invoices.ts';
import { recordPayment } from '../billing/payments.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Appointment, AppointmentStatus } from '../model/appointments.ts';
import type { Patient } from '../model/patients.ts';
import type { SeedData } from '../model/store.ts';
import { PORTAL_USERNAME } from '../patients/seed.ts';
import { addDays, clinicDayOf, clinicInstant, clinicTimeOf } from '../shared/clinic-clock.ts';
import { accountByUsername, nextId, ownPatient } from '../shared/rules.ts';
/** How many appointments and laboratory orders the portal's benchmark gives him. */
export const PORTAL_BULK_APPOINTMENTS = 500;
export const PORTAL_BULK_LAB_ORDERS = 300;

/** The demo portal patient's record, found through the account it is linked to. */
export function portalPatient(data: Pick<SeedData, 'accounts' | 'patients'>): Patient {
  const patient = ownPatient(data.patients, accountByUsername(data.accounts, PORTAL_USERNAME));
  if (!patient) throw new Error(`no patient record linked to "${PORTAL_USERNAME}"`);
  return patient;
}

/** The appointments and invoices laid for him besides the benchmark's: a benchmark's counts include them. */
export const PORTAL_DEMO_APPOINTMENTS = 12;
export const PORTAL_DEMO_INVOICES = 2;

export interface PortalSeedOptions {
  today: string;
  now: Date;
  /** The portal's benchmark: 500 appointments in all. */
  bulk?: boolean;
}

type DemoAppointment = [daysFromToday: number, time: string, status: AppointmentStatus, doctor: string, reason: string];

// Minutes the clinic's own demo appointments do not use, so none clashes.
const DEMO_APPOINTMENTS: DemoAppointment[] = [
  [2, '09:25', 'confirmed', 'doctor', 'Contrôle après gastrite'],
  [9, '11:35', 'pending', 'mdiouf', 'Bilan cardiologique'],
  [30, '15:55', 'confirmed', 'doctor', 'Résultats du bilan lipidique'],
  [-6, '17:10', 'completed', 'doctor', 'Douleurs épigastriques'],
  [-45, '10:05', 'cancelled', 'ygaye', 'Toux persistante'],
  [-120, '08:35', 'completed', 'doctor', 'Fièvre et courbatures'],
  [4, '14:25', 'pending', 'ygaye', 'Douleur au genou'],
  [60, '10:55', 'pending', 'doctor', 'Bilan annuel'],
  [-15, '09:55', 'no_show', 'doctor', 'Vaccination'],
  [-80, '16:25', 'completed', 'mdiouf', 'Palpitations'],
  [-200, '11:05', 'completed', 'doctor', 'Certificat médical'],
];

export function seedPortalPatient(data: SeedData, clinic: Clinic, options: PortalSeedOptions): void {
  const patient = portalPatient(data);
  const doctorId = (username: string) => accountByUsername(data.accounts, username).doctor_id!;

  const addAppointment = (date: string, wanted: string, status: AppointmentStatus, doctor: number, reason: string) => {
    const id = nextId(data.appointments);
    // A minute later while the doctor (or he) is already booked then: a benchmark's thousands of appointments may hold it.
    let time = wanted;
    for (let shift = 1; clashOf(data.appointments.values(), { id, clinic: clinic.id, patient: patient.id, doctor, date, time }) !== null; shift++) {
      time = clinicTimeOf(new Date(clinicInstant(date, wanted).getTime() + shift * 60_000));
    }
    const appointment: Appointment = {
      id,
      clinic: clinic.id,
      patient: patient.id,
      doctor,
      department: data.doctors.get(doctor)?.department ?? null,
      date,
      time,
      reason,
      status,
      checked_in_at: null,
      ticket_number: ticketNumber(id),
      queue_number: null,
      created_at: clinicInstant(addDays(date, -7), '09:00').toISOString(),
    };
    data.appointments.set(id, appointment);
  };

  // Within the next 24 hours: too late to cancel from the portal.
  const soon = new Date(Math.ceil((options.now.getTime() + 3 * 3_600_000) / 300_000) * 300_000);
  addAppointment(clinicDayOf(soon), clinicTimeOf(soon), 'pending', doctorId('doctor'), 'Renouvellement d’ordonnance');
  for (const [days, time, status, doctor, reason] of DEMO_APPOINTMENTS) {
    addAppointment(addDays(options.today, days), `${time}:00`, status, doctorId(doctor), reason);
  }

  if (options.bulk) {
    const own = () => [...data.appointments.values()].filter((appointment) => appointment.patient === patient.id).length;
    const doctors = ['doctor', 'doctor2', 'mdiouf', 'ygaye'].map(doctorId);
    const missing = PORTAL_BULK_APPOINTMENTS - own();
    // Two years back and two months ahead, one a day at an odd minute no demo appointment uses.
    for (let n = 0; n < missing; n++) {
      const days = 60 - Math.floor(((n + 1) * 790) / missing);
      const past = days < 0;
      const status: AppointmentStatus = past ? (['completed', 'completed', 'completed', 'cancelled', 'no_show'] as const)[n % 5]! : n % 2 ? 'pending' : 'confirmed';
      const time = `${String(8 + (n % 9)).padStart(2, '0')}:${['13', '37', '43', '47'][n % 4]}:00`;
      addAppointment(addDays(options.today, days), time, status, doctors[n % doctors.length]!, `Rendez-vous ${n + 1}`);
    }
  }

  // Invoices in the statuses he has not yet: partly paid, and cancelled.
  const lines: LineInput[] = [
    { kind: 'service', description: 'Consultation de gastro-entérologie', quantity: 1, unit_price: 2_500_000 },
    { kind: 'service', description: 'Fibroscopie œso-gastro-duodénale', quantity: 1, unit_price: 4_500_000 },
  ];
  const partly = createDraft(data, { clinic, patient: patient.id, doctor: doctorId('doctor'), issue_date: addDays(options.today, -6), lines });
  issueInvoice(data, partly, partly.issue_date);
  recordPayment(data, partly, { amount: 3_000_000, method: 'mobile_money', date: partly.issue_date });
  const cancelled = createDraft(data, {
    clinic,
    patient: patient.id,
    doctor: null,
    issue_date: addDays(options.today, -50),
    lines: [{ kind: 'service', description: 'Radiographie du poignet', quantity: 1, unit_price: 1_200_000 }],
  });
  issueInvoice(data, cancelled, cancelled.issue_date);
  cancelWithStock(data, cancelled);
}
