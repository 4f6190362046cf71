import { labelMap } from '../core/labels/label-map';

/** The key order is the order of the status filter's options. */
export const CONSULTATION_STATUSES = ['draft', 'completed', 'validated'] as const;
export type ConsultationStatus = (typeof CONSULTATION_STATUSES)[number];

export const CONSULTATION_STATUS_LABELS = labelMap('labels.consultationStatus', CONSULTATION_STATUSES);

/** A consultation as the consultation resource answers it. */
export interface Consultation {
  id: number;
  patient: number;
  patient_display: string;
  doctor: number;
  doctor_display: string;
  /** The appointment it came from; kept as it is. */
  appointment: number | null;
  /** The moment of the encounter, ISO 8601 with a time of day. */
  date: string;
  is_follow_up: boolean;
  chief_complaint: string;
  diagnosis: string;
  treatment_plan: string;
  status: ConsultationStatus;
}

/** What create and update send. */
export interface ConsultationBody {
  patient: number;
  doctor: number;
  appointment: number | null;
  date: string;
  is_follow_up: boolean;
  chief_complaint: string;
  diagnosis: string;
  treatment_plan: string;
}

/** The status changes the form sends. */
export type ConsultationStatusChange = Exclude<ConsultationStatus, 'draft'>;

/** The consultation form's model. */
export interface ConsultationModel {
  patient: number | null;
  doctor: number | null;
  date: Date | null;
  /** Hours and minutes, as the time field writes them. */
  time: string;
  is_follow_up: boolean;
  chief_complaint: string;
  diagnosis: string;
  treatment_plan: string;
}

export function emptyConsultationModel(doctor: number | null = null): ConsultationModel {
  return {
    patient: null,
    doctor,
    date: null,
    time: '',
    is_follow_up: false,
    chief_complaint: '',
    diagnosis: '',
    treatment_plan: '',
  };
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

/** A stored moment as the form shows it: the local day at midnight and the local "HH:mm". */
export function splitMoment(iso: string): { date: Date; time: string } {
  const moment = new Date(iso);
  return {
    date: new Date(moment.getFullYear(), moment.getMonth(), moment.getDate()),
    time: `${twoDigits(moment.getHours())}:${twoDigits(moment.getMinutes())}`,
  };
}

/**
 * The local day and "HH:mm" as one moment, written in UTC: 15/01/2025 00:30
 * in Paris is "2025-01-14T23:30:00.000Z".
 */
export function joinMoment(date: Date, time: string): string {
  const [hours, minutes] = time.split(':').map((piece) => Number.parseInt(piece, 10));
  const moment = new Date(date.getFullYear(), date.getMonth(), date.getDate(), hours || 0, minutes || 0);
  return moment.toISOString();
}

export function consultationModel(consultation: Consultation): ConsultationModel {
  const { date, time } = splitMoment(consultation.date);
  return {
    patient: consultation.patient,
    doctor: consultation.doctor,
    date,
    time,
    is_follow_up: consultation.is_follow_up,
    chief_complaint: consultation.chief_complaint ?? '',
    diagnosis: consultation.diagnosis ?? '',
    treatment_plan: consultation.treatment_plan ?? '',
  };
}

/** The form into a body; called once the rules pass, so patient, doctor, day and time are set. */
export function consultationBody(model: ConsultationModel, appointment: number | null): ConsultationBody {
  return {
    patient: model.patient!,
    doctor: model.doctor!,
    appointment,
    date: joinMoment(model.date!, model.time),
    is_follow_up: model.is_follow_up,
    chief_complaint: model.chief_complaint,
    diagnosis: model.diagnosis,
    treatment_plan: model.treatment_plan,
  };
}

/** The three texts are there: blanks count, only an empty text does not. */
export function canComplete(model: Pick<ConsultationModel, 'chief_complaint' | 'diagnosis' | 'treatment_plan'>): boolean {
  return model.chief_complaint !== '' && model.diagnosis !== '' && model.treatment_plan !== '';
}

export function isConsultationLocked(status: ConsultationStatus): boolean {
  return status === 'validated';
}
