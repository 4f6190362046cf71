import { readFileSync } from 'node:fs';
import { seedAppointments } from './appointments/seed.ts';
import { seedAudit } from './audit/seed.ts';
import { seedInvoices } from './billing/seed.ts';
import { seedConsultations } from './consultations/seed.ts';
import { seedDoctors } from './doctors/seed.ts';
import { emptyHospitalizationData } from './hospitalization/hospitalization.ts';
import { seedHospitalization } from './hospitalization/seed.ts';
import { seedLaboratory } from './laboratory/seed.ts';
import type { Account, Clinic, MediaFile, PasswordHash } from './model/accounts.ts';
import type { MedicalRecord } from './model/patients.ts';
import type { SeedData, SeedOptions } from './model/store.ts';
import { seedNotifications } from './notifications/notifications.ts';
import { openMedicalRecord } from './patients/medical-records.ts';
import { seedPatients } from './patients/seed.ts';
import { seedMedications } from './pharmacy/seed.ts';
import {
  PORTAL_BULK_LAB_ORDERS,
  PORTAL_DEMO_APPOINTMENTS,
  PORTAL_DEMO_INVOICES,
  portalPatient,
  seedPortalPatient,
} from './portal/seed.ts';
import { clinicNow, clinicToday } from './shared/clinic-clock.ts';
import { hashPassword } from './shared/passwords.ts';
import { addAccount } from './shared/rules.ts';
import { seedVisits } from './visitors/seed.ts';

export const DEMO_CLINIC_ID = 1;
export const DEMO_DOMAIN = 'demo.korvel.test';

const LOGO_LIGHT = `/media/clinics/${DEMO_CLINIC_ID}/logo-light.svg`;
const LOGO_DARK = `/media/clinics/${DEMO_CLINIC_ID}/logo-dark.svg`;

// Read once: a reset must not depend on the files still being there.
const logoLight = readFileSync(new URL('../assets/logo-light.svg', import.meta.url));
const logoDark = readFileSync(new URL('../assets/logo-dark.svg', import.meta.url));

// A doctor's `doctor_id` comes from the doctor profiles (seed-doctors.ts).
type DemoAccount = Pick<Account, 'username' | 'first_name' | 'last_name' | 'roles'> & { is_active?: boolean };

const DEMO_ACCOUNTS: DemoAccount[] = [
  { username: 'admin', first_name: 'Aïssatou', last_name: 'Diallo', roles: ['clinic_admin'] },
  { username: 'doctor', first_name: 'Mamadou', last_name: 'Ndiaye', roles: ['doctor'] },
  { username: 'accountant', first_name: 'Fatou', last_name: 'Sarr', roles: ['accountant'] },
  { username: 'pharmacist', first_name: 'Ibrahima', last_name: 'Fall', roles: ['pharmacist'] },
  { username: 'labtech', first_name: 'Awa', last_name: 'Cissé', roles: ['lab_technician'] },
  { username: 'nurse', first_name: 'Khady', last_name: 'Diop', roles: ['nurse'] },
  { username: 'secretary', first_name: 'Moussa', last_name: 'Ba', roles: ['secretary'] },
  { username: 'patient', first_name: 'Ousmane', last_name: 'Gueye', roles: ['patient'] },
  { username: 'manager', first_name: 'Mariama', last_name: 'Sow', roles: ['clinic_admin', 'accountant'] },
  // No names either, so the frame's fallback to the user name can be seen.
  { username: 'noroles', first_name: '', last_name: '', roles: [] },
  // Added after the first ten, whose ids stay as they were.
  { username: 'doctor2', first_name: 'Rama', last_name: 'Diagne', roles: ['doctor'] },
  { username: 'docdesk', first_name: 'Omar', last_name: 'Sané', roles: ['doctor', 'secretary'] },
  // The other doctors of the demo clinic's doctor list.
  { username: 'mdiouf', first_name: 'Marième', last_name: 'Diouf', roles: ['doctor'] },
  { username: 'ygaye', first_name: 'Youssou', last_name: 'Gaye', roles: ['doctor'] },
  { username: 'akebe', first_name: 'Astou', last_name: 'Kébé', roles: ['doctor'] },
  // An administrator who also sees patients: chooses any doctor, as administrators do.
  { username: 'admindoc', first_name: 'Abdou Karim', last_name: 'Sy', roles: ['clinic_admin', 'doctor'] },
  // The rest of the staff list, after the accounts above, whose ids stay as they were.
  { username: 'othiam', first_name: 'Oumar', last_name: 'Thiam', roles: ['doctor'] },
  { username: 'bgomis', first_name: 'Bineta', last_name: 'Gomis', roles: ['nurse'] },
  { username: 'cmbaye', first_name: 'Cheikh', last_name: 'Mbaye', roles: ['nurse'] },
  { username: 'cndour', first_name: 'Coumba', last_name: 'Ndour', roles: ['nurse', 'lab_technician'] },
  { username: 'nseck', first_name: 'Ndèye', last_name: 'Seck', roles: ['secretary'] },
  { username: 'ltoure', first_name: 'Lamine', last_name: 'Touré', roles: ['secretary'], is_active: false },
  { username: 'akonate', first_name: 'Adama', last_name: 'Konaté', roles: ['accountant'] },
  { username: 'ademe', first_name: 'Aminata', last_name: 'Dème', roles: ['pharmacist'] },
  { username: 'psarr', first_name: 'Pape', last_name: 'Sarr', roles: ['lab_technician'], is_active: false },
];

const demoHashes = new Map<string, PasswordHash>();

/**
 * One hash for every demo account, which all share the password, and the
 * same one on every seeding: a reset seeds again and again, and each hash
 * costs as much as the rest of the data. Each seeding gets its own buffers.
 */
function demoPasswordHash(password: string): PasswordHash {
  let kept = demoHashes.get(password);
  if (kept === undefined) {
    kept = hashPassword(password);
    demoHashes.set(password, kept);
  }
  return { salt: Buffer.from(kept.salt), hash: Buffer.from(kept.hash) };
}

/** A fresh copy of the demo data on every call, so a reset restores it exactly. */
export function seed(demoPassword: string, options: SeedOptions = {}): SeedData {
  const clinic: Clinic = {
    id: DEMO_CLINIC_ID,
    name: 'Clinique Démo Korvel',
    email: `contact@${DEMO_DOMAIN}`,
    country: 'SN',
    phone: '+221338000000',
    locale: 'fr',
    currency: 'XOF',
    inpatient_billing_mode: 'flat',
    inpatient_nightly_rate: '15000.00',
    vat_enabled: true,
    vat_rate: '0.1800',
    logo_light: LOGO_LIGHT,
    logo_dark: LOGO_DARK,
    logo_print: null,
    favicon: null,
  };

  const demoHash = demoPasswordHash(demoPassword);
  const accounts = new Map<number, Account>();
  for (const demo of DEMO_ACCOUNTS) {
    addAccount(accounts, {
      username: demo.username,
      email: `${demo.username}@${DEMO_DOMAIN}`,
      first_name: demo.first_name,
      last_name: demo.last_name,
      photo: null,
      roles: [...demo.roles],
      language: 'fr',
      clinic: DEMO_CLINIC_ID,
      doctor_id: null,
      is_active: demo.is_active ?? true,
      password: { ...demoHash },
    });
  }
  const doctorData = seedDoctors(clinic.id, accounts);

  const media = new Map<string, MediaFile>([
    // Copies: bytes changed in place must not reach the next reset.
    [LOGO_LIGHT, { contentType: 'image/svg+xml', bytes: Buffer.from(logoLight) }],
    [LOGO_DARK, { contentType: 'image/svg+xml', bytes: Buffer.from(logoDark) }],
  ]);

  const patientData = seedPatients(clinic.id, accounts, options.patientCount);
  const medicalRecords = new Map<number, MedicalRecord>();
  for (const patient of patientData.patients.values()) openMedicalRecord(medicalRecords, patient);
  const consultationData = seedConsultations(clinic.id, accounts, doctorData.doctors, patientData.patients, medicalRecords, {
    today: clinicToday(),
    now: clinicNow(),
  });
  // Before the invoices, which sell from its stock.
  const medicationData = seedMedications(clinic.id, options.medicationCount);
  // A benchmark's counts include the portal patient's demo records, laid last.
  const lessPortal = (count: number | undefined, portal: number) => (count === undefined ? undefined : Math.max(0, count - portal));
  const invoiceData = seedInvoices(clinic, [...patientData.patients.keys()], medicationData, {
    today: clinicToday(),
    count: lessPortal(options.invoiceCount, PORTAL_DEMO_INVOICES),
  });
  // After the invoices: validated orders are billed into them, under the next numbers.
  const laboratoryData = seedLaboratory(clinic, accounts, patientData.patients, invoiceData, {
    today: clinicToday(),
    now: clinicNow(),
    count: options.labOrderCount,
    patientOrders: options.portalBulk ? { patient: portalPatient({ accounts, patients: patientData.patients }).id, count: PORTAL_BULK_LAB_ORDERS } : undefined,
  });
  const data: SeedData = {
    clinics: new Map([[clinic.id, clinic]]),
    accounts,
    media,
    ...doctorData,
    medicalRecords,
    ...patientData,
    ...medicationData,
    ...invoiceData,
    ...laboratoryData,
    // Dated from the clinic clock, which a reset sets before seeding.
    ...seedAppointments(clinic.id, accounts, doctorData, patientData.patients, {
      today: clinicToday(),
      now: clinicNow(),
      count: lessPortal(options.appointmentCount, PORTAL_DEMO_APPOINTMENTS),
    }),
    visits: new Map(),
    ...consultationData,
    auditEntries: [],
    ...emptyHospitalizationData(),
    notifications: [],
  };
  // After the invoices: discharges bill their nights on the patients' drafts.
  seedHospitalization(data, { clinic, password: demoHash, now: clinicNow(), vitalCount: options.vitalCount });
  // After the ward: visitors come to see its patients.
  data.visits = seedVisits(clinic.id, accounts, patientData.patients, data.stays, { now: clinicNow(), count: options.visitCount }).visits;
  seedPortalPatient(data, clinic, { today: clinicToday(), now: clinicNow(), bulk: options.portalBulk });
  // After the laboratory and the ward, whose records they lead to.
  seedNotifications(data, accounts.values(), {
    now: clinicNow(),
    links: {
      labOrder: [...data.labOrders.values()].find((order) => order.status === 'completed')?.id,
      stay: [...data.stays.values()].find((stay) => stay.status === 'admitted')?.id,
      patient: data.patients.keys().next().value,
    },
    bulk: options.notificationCount,
  });
  // Last, so that the history names records that exist.
  const recordIds = (model: string): number[] => {
    const maps: Record<string, Map<number, unknown>> = {
      Patient: data.patients,
      Appointment: data.appointments,
      VisitLog: data.visits,
      Consultation: data.consultations,
      MedicalRecord: data.medicalRecords,
      Prescription: data.prescriptions,
      Invoice: data.invoices,
      Payment: data.payments,
      Medication: data.medications,
      StockBatch: data.batches,
      User: data.accounts,
      Department: data.departments,
      Doctor: data.doctors,
      Clinic: data.clinics,
    };
    return maps[model] ? [...maps[model].keys()] : [];
  };
  data.auditEntries = seedAudit(clinic.id, accounts, { now: clinicNow(), count: options.auditCount, recordIds });
  return data;
}
