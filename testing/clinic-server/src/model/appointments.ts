export const APPOINTMENT_STATUSES = ['pending', 'confirmed', 'completed', 'cancelled', 'no_show'] as const;

export type AppointmentStatus = (typeof APPOINTMENT_STATUSES)[number];

export interface Appointment {
  id: number;
  clinic: number;
  patient: number;
  /** The doctor profile's id; null while the appointment waits in its department for a doctor. */
  doctor: number | null;
  department: number | null;
  /** The clinic's calendar day, YYYY-MM-DD. */
  date: string;
  /** HH:MM:SS, the clinic's wall clock. */
  time: string;
  reason: string;
  status: AppointmentStatus;
  checked_in_at: string | null;
  ticket_number: string;
  /** The number in the day's queue of the department (or the general one); null when none was given. */
  queue_number: number | null;
  created_at: string;
}

export interface AppointmentData {
  appointments: Map<number, Appointment>;
  /** The last number given in each queue, by `queueKey`. */
  queueNumbers: Map<string, number>;
}
