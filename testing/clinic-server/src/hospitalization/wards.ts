/**
 * What the ward and stay routes share: who may do what, how the ward's
 * records are written in answers and in which order they are listed, and
 * the reads and the archive and restore calls every kind of structure has.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { placeOf, type Places } from './hospitalization.ts';
import type { Account, Role } from '../model/accounts.ts';
import type { Bed, BedStatus, Room, RoomType, Stay, StayStatus } from '../model/hospitalization.ts';
import type { Lang } from '../model/language.ts';
import { moneyText } from '../model/money.ts';
import { signedIn } from '../shared/context.ts';
import { forbidden, invalidField, refused, requiredField } from '../shared/errors.ts';
import { flagParam, idParam, paginate } from '../shared/paging.ts';
import { clinicRecordById, holds, ofClinic, requireRole } from '../shared/rules.ts';

/** Who sees the bed board and the ward's structures: the reception sees where each patient lies. */
export const WARD_READ_ROLES: readonly Role[] = ['doctor', 'nurse', 'secretary', 'clinic_admin'];
/** Who sets up room types, rooms and beds, and takes beds out of service. */
export const WARD_ADMIN_ROLES: readonly Role[] = ['clinic_admin'];
/** Who marks a bed clean. */
export const BED_CLEANING_ROLES: readonly Role[] = ['nurse', 'clinic_admin'];
/** Who follows stays: accountants too, for billing. */
export const STAY_READ_ROLES: readonly Role[] = ['doctor', 'nurse', 'secretary', 'accountant', 'clinic_admin'];
/** Who reads vital signs, nursing notes and stay summaries. */
export const CARE_READ_ROLES: readonly Role[] = ['doctor', 'nurse', 'clinic_admin'];
/** Who records care and moves an admitted patient to another bed. */
export const CARER_ROLES: readonly Role[] = ['doctor', 'nurse'];

/** 403 unless the account is a doctor with a doctor profile: only such a doctor admits, plans and discharges. */
export function requireDoctorProfile(account: Account): number {
  if (!account.roles.includes('doctor') || account.doctor_id === null) throw forbidden();
  return account.doctor_id;
}

/** Planned stays are cancelled by their doctors or by an administrator. */
export function requireStayCanceller(account: Account): void {
  if (!(account.roles.includes('doctor') && account.doctor_id !== null) && !holds(account, ['clinic_admin'])) throw forbidden();
}

// Room "2" before room "10"; accents and case aside.
const collator = new Intl.Collator('fr', { numeric: true, sensitivity: 'base' });
export const compareTexts = (a: string, b: string): number => collator.compare(a, b);

export function roomTypeRecord(roomType: RoomType) {
  return { id: roomType.id, name: roomType.name, nightly_rate: moneyText(roomType.nightly_rate), is_active: roomType.is_active };
}

export function roomRecord(places: Places, room: Room) {
  return {
    id: room.id,
    number: room.number,
    department: room.department,
    department_name: places.departments.get(room.department)?.name ?? '',
    room_type: room.room_type,
    room_type_name: places.roomTypes.get(room.room_type)?.name ?? '',
    is_active: room.is_active,
  };
}

export function bedRecord(places: Places, bed: Bed) {
  const { room, department, roomType } = placeOf(places, bed);
  return {
    id: bed.id,
    label: bed.label,
    room: room.id,
    room_number: room.number,
    department: department.id,
    department_name: department.name,
    room_type_name: roomType.name,
    status: bed.status,
    is_active: bed.is_active,
  };
}

/** Room types by name. */
export function sortRoomTypes(rows: RoomType[]): RoomType[] {
  return rows.sort((a, b) => compareTexts(a.name, b.name) || a.id - b.id);
}

/** Rooms by department, then number. */
export function sortRooms(places: Places, rows: Room[]): Room[] {
  const department = (room: Room) => places.departments.get(room.department)?.name ?? '';
  return rows.sort((a, b) => compareTexts(department(a), department(b)) || a.department - b.department || compareTexts(a.number, b.number) || a.id - b.id);
}

/** Beds by department, room and label: the board's order. */
export function sortBeds(places: Places, rows: Bed[]): Bed[] {
  const keyed = rows.map((bed) => ({ bed, place: placeOf(places, bed) }));
  keyed.sort(
    (a, b) =>
      compareTexts(a.place.department.name, b.place.department.name) ||
      a.place.department.id - b.place.department.id ||
      compareTexts(a.place.room.number, b.place.room.number) ||
      a.place.room.id - b.place.room.id ||
      compareTexts(a.bed.label, b.bed.label) ||
      a.bed.id - b.bed.id,
  );
  return keyed.map(({ bed }) => bed);
}

/** The stay lying in each occupied bed. */
export function staysByBed(stays: Iterable<Stay>): Map<number, Stay> {
  const byBed = new Map<number, Stay>();
  for (const stay of stays) if (stay.status === 'admitted' && stay.bed !== null) byBed.set(stay.bed, stay);
  return byBed;
}

interface Archivable {
  clinic: number;
  is_active: boolean;
}

/**
 * POST `{path}:id/archive/` and `{path}:id/restore/` for one kind of
 * structure: administrators only; `archiveRefusal` names why an entry in
 * use may not be archived. Both answer the entry.
 */
export function archiveRoutes<T extends Archivable>(
  app: FastifyInstance,
  path: string,
  records: () => Map<number, T>,
  answer: (record: T) => unknown,
  archiveRefusal: (record: T) => Parameters<typeof refused>[0] | null,
): void {
  const set = (active: boolean) => async (request: FastifyRequest<{ Params: { id: string } }>) => {
    const account = signedIn(request);
    requireRole(account, WARD_ADMIN_ROLES);
    const record = clinicRecordById(account, records(), request.params.id);
    if (!active) {
      const refusal = archiveRefusal(record);
      if (refusal !== null) throw refused(refusal);
    }
    record.is_active = active;
    return answer(record);
  };
  app.post<{ Params: { id: string } }>(`${path}:id/archive/`, set(false));
  app.post<{ Params: { id: string } }>(`${path}:id/restore/`, set(true));
}

/**
 * The set-up list and the one-by-id read every kind of structure has, for
 * the ward's readers: the clinic's own, narrowed by `is_active` and, where
 * the kind hangs under another (a bed's room), by that parent's id, listed
 * in `sort`'s order a page at a time.
 */
export function readRoutes<T extends Archivable>(
  app: FastifyInstance,
  path: string,
  records: () => Map<number, T>,
  sort: (rows: T[]) => T[],
  answer: (record: T) => unknown,
  parent?: keyof T & string,
): void {
  app.get(path, async (request) => {
    const account = signedIn(request);
    requireRole(account, WARD_READ_ROLES);
    let rows = ofClinic(account, records().values());
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((record) => record.is_active === active);
    const parentId = parent === undefined ? null : idParam(request, parent);
    if (parentId !== null) rows = rows.filter((record) => record[parent!] === parentId);
    return paginate(request, sort(rows), answer);
  });

  app.get<{ Params: { id: string } }>(`${path}:id/`, async (request) => {
    const account = signedIn(request);
    requireRole(account, WARD_READ_ROLES);
    return answer(clinicRecordById(account, records(), request.params.id));
  });
}

/**
 * The structure a change names, for an administrator of its clinic, with
 * the account: 404 for another clinic's, 400 for an archived one.
 */
export function structureToChange<T extends Archivable>(request: FastifyRequest<{ Params: { id: string } }>, records: Map<number, T>): { account: Account; record: T } {
  const account = signedIn(request);
  requireRole(account, WARD_ADMIN_ROLES);
  const record = clinicRecordById(account, records, request.params.id);
  requireActive(record);
  return { account, record };
}

/** 400 for a change to an archived entry: it is restored first. */
export function requireActive(record: Archivable): void {
  if (!record.is_active) throw refused('structure_archived');
}

/**
 * A name, number or label of a structure: trimmed, not blank, at most `max`
 * characters; undefined when a change leaves it out.
 */
export function structureText(body: Record<string, unknown>, field: string, max: number, creating: boolean): string | undefined {
  const value = body[field];
  if (value === undefined && !creating) return undefined;
  if (value === undefined || value === null) throw requiredField(field);
  if (typeof value !== 'string') throw invalidField(field);
  const text = value.trim();
  if (text === '') throw requiredField(field);
  if (text.length > max) throw invalidField(field, 'max_length', { max });
  return text;
}

export const BED_STATUS_TEXTS: Record<Lang, Record<BedStatus, string>> = {
  fr: { free: 'Libre', occupied: 'Occupé', cleaning: 'En nettoyage', out_of_service: 'Hors service' },
  en: { free: 'Free', occupied: 'Occupied', cleaning: 'Being cleaned', out_of_service: 'Out of service' },
};

export const STAY_STATUS_TEXTS: Record<Lang, Record<StayStatus, string>> = {
  fr: { planned: 'Planifié', admitted: 'Admis', discharged: 'Sorti', cancelled: 'Annulé' },
  en: { planned: 'Planned', admitted: 'Admitted', discharged: 'Discharged', cancelled: 'Cancelled' },
};
