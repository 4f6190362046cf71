import type { Account, Clinic, MediaFile } from './accounts.ts';
import type { AppointmentData } from './appointments.ts';
import type { AuditData } from './audit.ts';
import type { InvoiceData } from './billing.ts';
import type { ConsultationData, PrescriptionData } from './consultations.ts';
import type { DoctorData } from './doctors.ts';
import type { HospitalizationData } from './hospitalization.ts';
import type { LaboratoryData } from './laboratory.ts';
import type { NotificationData } from './notifications.ts';
import type { MedicalRecord, PatientData } from './patients.ts';
import type { MedicationData } from './pharmacy.ts';
import type { VisitData } from './visits.ts';

export interface RequestLogEntry {
  time: string;
  method: string;
  path: string;
  query: Record<string, string | string[]>;
  /** The scheme and a fingerprint of the credential, never the credential itself. */
  authorization: string | null;
  accept_language: string | null;
  status: number;
}

export interface ResetMail {
  email: string;
  uid: string;
  token: string;
  /** Where the mailed link points in the client. */
  link: string;
  sent_at: string;
}

export interface ForcedAnswer {
  status: number;
  /** JSON to send; none for an answer without a body. */
  body: unknown;
  /** Answers the next call only, then the call is answered as usual again. */
  once: boolean;
}

export interface SeedData
  extends PatientData, InvoiceData, DoctorData, MedicationData, AppointmentData, VisitData, ConsultationData, PrescriptionData, AuditData,
    HospitalizationData, LaboratoryData, NotificationData {
  clinics: Map<number, Clinic>;
  accounts: Map<number, Account>;
  media: Map<string, MediaFile>;
  medicalRecords: Map<number, MedicalRecord>;
}

export interface SeedOptions {
  /** At least this many patients: the demo ones, then generated ones (benchmarks). */
  patientCount?: number;
  /** At least this many medications: the demo ones, then generated ones (benchmarks). */
  medicationCount?: number;
  /** At least this many appointments, laid around the clinic clock's day (benchmarks). */
  appointmentCount?: number;
  /** At least this many visitor-log entries, laid around the clinic clock's day (benchmarks). */
  visitCount?: number;
  /** At least this many invoices, with their payments, over the two years before the clinic clock's day (benchmarks). */
  invoiceCount?: number;
  /** This many sets of vital signs on the first admitted stay, in place of the demo's (benchmarks). */
  vitalCount?: number;
  /** At least this many laboratory orders: the demo ones, then generated ones over the last year (benchmarks). */
  labOrderCount?: number;
  /** At least this many audit journal entries, over the two years before the clinic clock's present (benchmarks). */
  auditCount?: number;
  /** The portal's benchmark: the demo patient account's record gets 500 appointments and 300 more laboratory orders. */
  portalBulk?: boolean;
  /** Notifications of the `admin` account besides the demo ones. */
  notificationCount?: number;
}
