/**
 * Wards and hospital stays: room types, rooms and beds, the stays that
 * occupy them, their bed moves, and the vital signs and nursing notes taken
 * during a stay.
 *
 * Every rule that checks a bed or a patient and then changes it does both in
 * one synchronous step, with nothing awaited in between: two requests for
 * the same bed or the same patient sent together cannot both pass the check.
 */
import { addLinesToDraft, patientDisplay } from '../billing/invoices.ts';
import type { Clinic } from '../model/accounts.ts';
import type { InvoiceData } from '../model/billing.ts';
import type { Department } from '../model/doctors.ts';
import {
  type Bed,
  type HospitalizationData,
  type Room,
  type RoomType,
  type Stay,
  type StayStatus,
  VITAL_FIELDS,
  type VitalKey,
  type VitalSet,
} from '../model/hospitalization.ts';
import type { Lang } from '../model/language.ts';
import { parseMoney } from '../model/money.ts';
import type { Patient } from '../model/patients.ts';
import { clinicDayOf } from '../shared/clinic-clock.ts';
import { invalidField, refused } from '../shared/errors.ts';

/** The set-up form's input limits, which the server holds to as well. */
export const STRUCTURE_LIMITS = { name: 100, number: 30, label: 30, transferReason: 255 } as const;

export function emptyHospitalizationData(): HospitalizationData {
  return {
    roomTypes: new Map(),
    rooms: new Map(),
    beds: new Map(),
    stays: new Map(),
    vitalSets: new Map(),
    nursingNotes: new Map(),
    stayNumbers: new Map(),
  };
}

// ---- Vital signs ----

const WHOLE = /^-?\d+$/;
const ONE_DECIMAL = /^-?\d+(?:\.\d)?$/;

/**
 * The measured values of a body: each key present (not null) must be a
 * number, or its decimal text, within its bounds, whole or to one decimal
 * as the measurement is kept. Stored in tenths or units, never as floats.
 */
export function readVitals(body: Record<string, unknown>): Partial<Record<VitalKey, number>> {
  const values: Partial<Record<VitalKey, number>> = {};
  for (const field of VITAL_FIELDS) {
    const raw = body[field.key];
    if (raw === undefined || raw === null) continue;
    let text: string;
    if (typeof raw === 'number' && Number.isFinite(raw)) text = String(raw);
    else if (typeof raw === 'string' && raw.trim() !== '') text = raw.trim();
    else throw invalidField(field.key, 'invalid_number');
    if (!ONE_DECIMAL.test(text)) {
      // 1e3 or 37.25: a number, but not as the measurement is written.
      if (/^-?\d+(?:\.\d+)?$/.test(text) || (typeof raw === 'number' && Number.isFinite(raw))) {
        throw invalidField(field.key, field.tenths ? 'one_decimal' : 'whole_number');
      }
      throw invalidField(field.key, 'invalid_number');
    }
    if (!field.tenths && !WHOLE.test(text)) throw invalidField(field.key, 'whole_number');
    const [whole = '0', fraction = '0'] = text.replace('-', '').split('.');
    const tenths = (Number(whole) * 10 + Number(fraction)) * (text.startsWith('-') ? -1 : 1);
    if (tenths < field.min * 10 || tenths > field.max * 10) {
      // "0,3" in French.
      const written = (value: number) => (lang: Lang) => (lang === 'fr' ? String(value).replace('.', ',') : String(value));
      throw invalidField(field.key, 'vital_out_of_range', { min: written(field.min), max: written(field.max), unit: field.unit });
    }
    values[field.key] = field.tenths ? tenths : tenths / 10;
  }
  if (Object.keys(values).length === 0) throw refused('vitals_required');
  return values;
}

/** A measurement as answers write it: tenths as decimal text ("37.5"), whole ones as numbers. */
export function vitalValue(set: VitalSet, key: VitalKey): number | string | null {
  const value = set.values[key];
  if (value === undefined) return null;
  const field = VITAL_FIELDS.find((candidate) => candidate.key === key)!;
  if (!field.tenths) return value;
  const sign = value < 0 ? '-' : '';
  return `${sign}${Math.floor(Math.abs(value) / 10)}.${Math.abs(value) % 10}`;
}

// ---- Nights ----

/** Midnights passed in the clinic's time between two instants: the nights a stay bills. */
export function nightsBetween(admittedAt: Date, dischargedAt: Date): number {
  const from = Date.parse(`${clinicDayOf(admittedAt)}T00:00:00Z`);
  const to = Date.parse(`${clinicDayOf(dischargedAt)}T00:00:00Z`);
  return Math.max(0, Math.round((to - from) / 86_400_000));
}

// ---- Places ----

export interface Places {
  rooms: ReadonlyMap<number, Room>;
  roomTypes: ReadonlyMap<number, RoomType>;
  departments: ReadonlyMap<number, Department>;
}

/** The bed's room, the room's department and type: records always hold these, so a miss is a broken store. */
export function placeOf(places: Places, bed: Bed): { room: Room; department: Department; roomType: RoomType } {
  const room = places.rooms.get(bed.room);
  const department = room && places.departments.get(room.department);
  const roomType = room && places.roomTypes.get(room.room_type);
  if (!room || !department || !roomType) throw new Error(`bed ${bed.id} has no room, department or room type`);
  return { room, department, roomType };
}

/** "12 — B": the room's number and the bed's label. */
export function bedLocation(room: Pick<Room, 'number'>, bed: Pick<Bed, 'label'>): string {
  return `${room.number} — ${bed.label}`;
}

/** "Cardiologie · 12 — B": how a bed history and a printed summary name a bed. */
export function bedText(places: Places, bed: Bed): string {
  const { room, department } = placeOf(places, bed);
  return `${department.name} · ${bedLocation(room, bed)}`;
}

/**
 * Where a stay's patient lies, as the visitor desk tells visitors:
 * "Cardiologie — chambre 12, lit A", or the department alone without a bed.
 * The bed left stays named after a discharge, for the visits of the past.
 */
export function stayLocation(places: Places & { beds: ReadonlyMap<number, Bed> }, stay: Pick<Stay, 'department' | 'bed'>): string {
  const bed = stay.bed === null ? undefined : places.beds.get(stay.bed);
  if (!bed) return places.departments.get(stay.department)?.name ?? '';
  // The ward the bed is in, which a move may have made another than the stay's.
  const { room, department } = placeOf(places, bed);
  return `${department.name} — chambre ${room.number}, lit ${bed.label}`;
}

/** A bed a patient may be put in: set up, in a room still in use. */
export function bedInUse(places: Places, bed: Bed): boolean {
  return bed.is_active && places.rooms.get(bed.room)?.is_active === true;
}

// ---- Stays ----

export interface Actor {
  /** Who made the move, as the bed history names them. */
  name: string;
  now: Date;
}

export type StayWorld = HospitalizationData & Places & InvoiceData & { patients: ReadonlyMap<number, Patient> };

/** The patient's planned or admitted stay, if any: a patient has at most one. */
export function currentStayOf(data: HospitalizationData, clinic: number, patient: number): Stay | undefined {
  for (const stay of data.stays.values()) {
    if (stay.clinic === clinic && stay.patient === patient && (stay.status === 'planned' || stay.status === 'admitted')) return stay;
  }
  return undefined;
}

/** Whether the patient lies in a bed of the clinic now: the ward's nurses then read the medical record. */
export function isInBed(data: HospitalizationData, clinic: number, patient: number): boolean {
  return currentStayOf(data, clinic, patient)?.status === 'admitted';
}

/** The bed of a request, which must be free and in use; refusals name `bed`. */
function freeBed(world: StayWorld, clinic: number, bedId: number): Bed {
  const bed = world.beds.get(bedId);
  if (!bed || bed.clinic !== clinic || !bedInUse(world, bed)) throw invalidField('bed', 'unknown_bed');
  if (bed.status !== 'free') throw invalidField('bed', 'bed_not_free', { bed: bedText(world, bed) });
  return bed;
}

/** Puts the stay's patient in a free bed and writes the move in its history. */
function occupy(world: StayWorld, stay: Stay, bed: Bed, actor: Actor, reason: string): void {
  const left = stay.bed === null ? null : world.beds.get(stay.bed);
  if (left && left.status === 'occupied') left.status = 'cleaning';
  bed.status = 'occupied';
  stay.bed = bed.id;
  stay.transfers.push({
    transferred_at: actor.now.toISOString(),
    from_bed: left ? bedText(world, left) : null,
    to_bed: bedText(world, bed),
    reason,
    transferred_by: actor.name,
  });
}

export interface NewStay {
  clinic: number;
  patient: number;
  department: number;
  doctor: number | null;
  reason: string;
  planned_for: string | null;
  /** A bed to admit the patient to at once, or null to plan the stay. */
  bed: number | null;
}

export function formatStayNumber(year: string, sequence: number): string {
  return `HOS-${year}-${String(sequence).padStart(5, '0')}`;
}

/**
 * A new stay: admitted at once when a bed is given, else planned. Refused
 * when the patient already has a planned or admitted stay, or the bed is
 * not free.
 */
export function createStay(world: StayWorld, input: NewStay, actor: Actor): Stay {
  if (currentStayOf(world, input.clinic, input.patient)) throw invalidField('patient', 'patient_has_stay');
  const bed = input.bed === null ? null : freeBed(world, input.clinic, input.bed);
  const year = clinicDayOf(actor.now).slice(0, 4);
  const key = `${input.clinic}:${year}`;
  const sequence = (world.stayNumbers.get(key) ?? 0) + 1;
  world.stayNumbers.set(key, sequence);
  let id = 1;
  for (const existing of world.stays.keys()) if (existing >= id) id = existing + 1;
  const stay: Stay = {
    id,
    clinic: input.clinic,
    number: formatStayNumber(year, sequence),
    status: 'planned',
    patient: input.patient,
    department: input.department,
    bed: null,
    doctor: input.doctor,
    reason: input.reason,
    planned_for: bed ? null : input.planned_for,
    admitted_at: null,
    discharged_at: null,
    nights: null,
    invoice: null,
    discharge_summary: '',
    transfers: [],
    created_at: actor.now.toISOString(),
  };
  world.stays.set(id, stay);
  if (bed) {
    stay.status = 'admitted';
    stay.admitted_at = actor.now.toISOString();
    occupy(world, stay, bed, actor, '');
  }
  return stay;
}

function requireStatus(stay: Stay, status: StayStatus): void {
  if (stay.status !== status) throw refused(status === 'planned' ? 'stay_not_planned' : 'stay_not_admitted');
}

/** A planned stay's patient enters a free bed. */
export function admitStay(world: StayWorld, stay: Stay, bedId: number, actor: Actor): Stay {
  requireStatus(stay, 'planned');
  const bed = freeBed(world, stay.clinic, bedId);
  stay.status = 'admitted';
  stay.admitted_at = actor.now.toISOString();
  stay.planned_for = null;
  occupy(world, stay, bed, actor, '');
  return stay;
}

/** An admitted patient moves to another free bed; the bed left goes to cleaning. */
export function transferStay(world: StayWorld, stay: Stay, bedId: number, reason: string, actor: Actor): Stay {
  requireStatus(stay, 'admitted');
  if (stay.bed === bedId) throw invalidField('bed', 'same_bed');
  occupy(world, stay, freeBed(world, stay.clinic, bedId), actor, reason);
  return stay;
}

export function cancelStay(stay: Stay): Stay {
  requireStatus(stay, 'planned');
  stay.status = 'cancelled';
  return stay;
}

/**
 * The nightly rate of a discharge, in hundredths: the clinic's flat rate, or
 * the rate of the type of the room the patient leaves. A flat rate never
 * set bills the nights at 0, so they still show on the invoice.
 */
export function nightlyRate(world: Places, clinic: Pick<Clinic, 'inpatient_billing_mode' | 'inpatient_nightly_rate'>, bed: Bed | undefined): number {
  if (clinic.inpatient_billing_mode === 'per_room_type' && bed) return placeOf(world, bed).roomType.nightly_rate;
  return parseMoney(clinic.inpatient_nightly_rate) ?? 0;
}

const NIGHTS_LINE = {
  fr: (nights: number, stay: string) => `Hospitalisation ${stay} : ${nights} nuitée${nights > 1 ? 's' : ''}`,
  en: (nights: number, stay: string) => `Hospital stay ${stay}: ${nights} night${nights > 1 ? 's' : ''}`,
} as const;

/**
 * Discharges an admitted patient: the bed goes to cleaning, the nights are
 * counted and, when there is at least one, billed on the patient's draft
 * invoice (worded in the clinic's language). A second discharge is refused,
 * so it never bills twice.
 */
export function dischargeStay(world: StayWorld, clinic: Clinic, stay: Stay, summary: string, actor: Actor): Stay {
  requireStatus(stay, 'admitted');
  const bed = stay.bed === null ? undefined : world.beds.get(stay.bed);
  const nights = nightsBetween(new Date(stay.admitted_at!), actor.now);
  const rate = nightlyRate(world, clinic, bed);
  if (bed && bed.status === 'occupied') bed.status = 'cleaning';
  stay.status = 'discharged';
  stay.discharged_at = actor.now.toISOString();
  stay.discharge_summary = summary;
  stay.nights = nights;
  if (nights > 0) {
    const invoice = addLinesToDraft(world, {
      clinic,
      patient: stay.patient,
      doctor: stay.doctor,
      day: clinicDayOf(actor.now),
      lines: [{ kind: 'hospital_nights', description: NIGHTS_LINE[clinic.locale](nights, stay.number), quantity: nights, unit_price: rate }],
    });
    stay.invoice = invoice.id;
  }
  return stay;
}

// ---- Answers ----

export function stayPatientDisplay(world: Pick<StayWorld, 'patients'>, stay: Stay): string {
  const patient = world.patients.get(stay.patient);
  return patient ? patientDisplay(patient) : '';
}
