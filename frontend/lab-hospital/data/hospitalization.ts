import { labelMap } from '../../core/labels/label-map';
import { NumberProblem, numberText, readNumber } from '../../core/forms/number-text';
import { LineSeries, SERIES_STYLES } from '../../core/charts/line-geometry';
import { ToneTable } from '../../core/labels/status-tone';

/** In the order of the board's counters. */
export const BED_STATUSES = ['free', 'occupied', 'cleaning', 'out_of_service'] as const;
export type BedStatus = (typeof BED_STATUSES)[number];
export const BED_STATUS_LABELS = labelMap('labels.bedStatus', BED_STATUSES);
/** A bed out of service is no failure, and a free one is good news: not the shared table's reading. */
export const BED_STATUS_TONES: ToneTable = { free: 'success', occupied: 'info', cleaning: 'warning', out_of_service: 'neutral' };

/** In the order of the stay list's status filter. */
export const ADMISSION_STATUSES = ['planned', 'admitted', 'discharged', 'cancelled'] as const;
export type AdmissionStatus = (typeof ADMISSION_STATUSES)[number];
export const ADMISSION_STATUS_LABELS = labelMap('labels.admissionStatus', ADMISSION_STATUSES);
/** A cancelled stay is no failure, a discharge a happy end. */
export const ADMISSION_STATUS_TONES: ToneTable = { planned: 'warning', admitted: 'info', discharged: 'success', cancelled: 'neutral' };

/** The three kinds of ward structure, which are also their resources' path segments. */
export const STRUCTURE_KINDS = ['room-types', 'rooms', 'beds'] as const;
export type StructureKind = (typeof STRUCTURE_KINDS)[number];

export interface RoomType {
  id: number;
  name: string;
  nightly_rate: string;
  is_active: boolean;
}

export interface Room {
  id: number;
  number: string;
  department: number;
  department_name: string;
  room_type: number;
  room_type_name: string;
  is_active: boolean;
}

/** The stay in a bed, as the board gives it. */
export interface CurrentStay {
  id: number;
  patient_display: string;
}

export interface Bed {
  id: number;
  label: string;
  room: number;
  room_number: string;
  department: number;
  department_name: string;
  room_type_name: string;
  status: BedStatus;
  is_active: boolean;
  /** On board answers only. */
  current_stay?: CurrentStay | null;
}

export interface BedTransfer {
  transferred_at: string;
  /** Empty on the first bed a stay took. */
  from_bed: string | null;
  to_bed: string;
  reason: string;
  transferred_by: string;
}

/** A hospital stay; the API calls it an admission. */
export interface Admission {
  id: number;
  number: string;
  status: AdmissionStatus;
  patient: number;
  patient_display: string;
  department: number;
  department_name: string;
  /** Empty or null while the stay has no bed. */
  room_number: string | null;
  bed_label: string | null;
  doctor_display: string;
  reason: string;
  planned_for: string | null;
  admitted_at: string | null;
  discharged_at: string | null;
  nights?: number | null;
  invoice_number: string | null;
  discharge_summary: string;
  transfers?: BedTransfer[];
}

export interface AdmissionBody {
  patient: number;
  department: number;
  reason: string;
  planned_for: string | null;
  bed: number | null;
}

export const VITAL_KEYS = [
  'temperature',
  'systolic',
  'diastolic',
  'pulse',
  'respiratory_rate',
  'oxygen_saturation',
  'weight',
  'pain',
] as const;
export type VitalKey = (typeof VITAL_KEYS)[number];

/** One set of measurements; temperature and weight may come back as decimal text. */
export type VitalSign = {
  id: number;
  recorded_at: string;
  recorded_by_display: string;
} & { [K in VitalKey]?: number | string | null };

export type VitalsBody = Partial<Record<VitalKey, number>>;

export interface NursingNote {
  id: number;
  note: string;
  recorded_by_display: string;
  recorded_at: string;
}

const EM_DASH = '\u2014';
const MIDDLE_DOT = '\u00B7';

/** "12 — B": a bed as every bed choice and the stay pages write it. */
export function bedLocation(bed: { room_number: string | null; label?: string | null; bed_label?: string | null }): string {
  return `${bed.room_number ?? ''} ${EM_DASH} ${bed.label ?? bed.bed_label ?? ''}`;
}

/** A stay's place in the list: "Cardiology · 12 — B", or the department alone while it has no bed. */
export function stayListLocation(stay: Pick<Admission, 'department_name' | 'room_number' | 'bed_label'>): string {
  return stay.room_number ? `${stay.department_name} ${MIDDLE_DOT} ${bedLocation(stay)}` : stay.department_name;
}

/** A stay's bed on its own page: "12 — B", or a dash while it has none. */
export function stayDetailLocation(stay: Pick<Admission, 'room_number' | 'bed_label'>): string {
  return stay.room_number ? bedLocation(stay) : EM_DASH;
}

/** Texts joined with a middle dot, as option and detail lines are. */
export function dotted(...parts: string[]): string {
  return parts.join(` ${MIDDLE_DOT} `);
}

// ---------------------------------------------------------------- bed board

export interface BoardRoom {
  number: string;
  typeName: string;
  beds: Bed[];
}

export interface BoardGroup {
  name: string;
  rooms: BoardRoom[];
}

/** The departments that have beds on the board, by first appearance; the filter's options. */
export function boardDepartments(beds: readonly Bed[]): { id: number; name: string }[] {
  const seen = new Map<number, string>();
  for (const bed of beds) {
    if (!seen.has(bed.department)) {
      seen.set(bed.department, bed.department_name);
    }
  }
  return [...seen].map(([id, name]) => ({ id, name }));
}

export function bedsOfDepartment(beds: readonly Bed[], department: number | null): Bed[] {
  return department === null ? [...beds] : beds.filter((bed) => bed.department === department);
}

/** How many beds are in each status; 0 for a status none is in. */
export function bedCounts(beds: readonly Bed[]): Record<BedStatus, number> {
  const counts: Record<BedStatus, number> = { free: 0, occupied: 0, cleaning: 0, out_of_service: 0 };
  for (const bed of beds) {
    if (Object.hasOwn(counts, bed.status)) {
      counts[bed.status] += 1;
    }
  }
  return counts;
}

/**
 * Sections by department name, cards by room number, both in order of first
 * appearance: two departments of one name read as one ward to the staff.
 */
export function boardGroups(beds: readonly Bed[]): BoardGroup[] {
  const groups = new Map<string, Map<string, BoardRoom>>();
  for (const bed of beds) {
    let rooms = groups.get(bed.department_name);
    if (!rooms) {
      rooms = new Map();
      groups.set(bed.department_name, rooms);
    }
    let room = rooms.get(bed.room_number);
    if (!room) {
      room = { number: bed.room_number, typeName: bed.room_type_name, beds: [] };
      rooms.set(bed.room_number, room);
    }
    room.beds.push(bed);
  }
  return [...groups].map(([name, rooms]) => ({ name, rooms: [...rooms.values()] }));
}

export function occupiedCount(room: BoardRoom): number {
  return room.beds.filter((bed) => bed.status === 'occupied').length;
}

/** The admission form's beds: the free ones of the chosen department, in board order. */
export function freeBedsOf(beds: readonly Bed[], department: number | null): Bed[] {
  return beds.filter((bed) => bed.status === 'free' && bed.department === department);
}

/** The bed choice's beds: every free one, those of the stay's department first, otherwise in board order. */
export function freeBedsFor(beds: readonly Bed[], department: number): Bed[] {
  const free = beds.filter((bed) => bed.status === 'free');
  return [...free.filter((bed) => bed.department === department), ...free.filter((bed) => bed.department !== department)];
}

// ---------------------------------------------------------------- roles

/** Who the signed-in user is, as the flags need it. */
export interface Staff {
  roles: readonly string[];
  doctorId: number | null;
}

const holds = (staff: Staff, ...roles: string[]) => roles.some((role) => staff.roles.includes(role));

export type BedAction = 'clean' | 'out-of-service' | 'back-in-service';

export interface BoardFlags {
  canAdmit: boolean;
  canOpenStay: boolean;
  canClean: boolean;
  isAdmin: boolean;
}

export function boardFlags(staff: Staff): BoardFlags {
  return {
    // A doctor without a doctor profile cannot be a stay's attending doctor.
    canAdmit: holds(staff, 'doctor') && staff.doctorId !== null,
    canOpenStay: holds(staff, 'doctor', 'nurse', 'clinic_admin'),
    canClean: holds(staff, 'nurse', 'clinic_admin'),
    isAdmin: holds(staff, 'clinic_admin'),
  };
}

/** The actions a bed offers, in the order its controls show. */
export function bedActions(status: string, flags: Pick<BoardFlags, 'canClean' | 'isAdmin'>): BedAction[] {
  const actions: BedAction[] = [];
  if (status === 'cleaning' && flags.canClean) {
    actions.push('clean');
  }
  if ((status === 'free' || status === 'cleaning') && flags.isAdmin) {
    actions.push('out-of-service');
  }
  if (status === 'out_of_service' && flags.isAdmin) {
    actions.push('back-in-service');
  }
  return actions;
}

export interface StayFlags {
  isClinical: boolean;
  isDoctor: boolean;
  isCarer: boolean;
  canAdmit: boolean;
  canCancel: boolean;
  canTransfer: boolean;
  canDischarge: boolean;
  canRecordCare: boolean;
  canPrint: boolean;
}

/** What a stay page shows and offers, from the user and the stay's status (null while none is on screen). */
export function stayFlags(staff: Staff, status: string | null): StayFlags {
  const isClinical = holds(staff, 'doctor', 'nurse', 'clinic_admin');
  const isDoctor = holds(staff, 'doctor') && staff.doctorId !== null;
  const isCarer = holds(staff, 'doctor', 'nurse');
  const planned = status === 'planned';
  const admitted = status === 'admitted';
  return {
    isClinical,
    isDoctor,
    isCarer,
    canAdmit: isDoctor && planned,
    canCancel: (isDoctor || holds(staff, 'clinic_admin')) && planned,
    canTransfer: isCarer && admitted,
    canDischarge: isDoctor && admitted,
    canRecordCare: isCarer && admitted,
    canPrint: isClinical && status === 'discharged',
  };
}

// ---------------------------------------------------------------- admission form

export interface AdmissionModel {
  /** Null until a patient is picked from the list. */
  patient: number | null;
  /** Null until one is chosen. */
  department: number | null;
  reason: string;
  planned_for: Date | null;
  bed: number | null;
}

export function emptyAdmissionModel(): AdmissionModel {
  return { patient: null, department: null, reason: '', planned_for: null, bed: null };
}

/**
 * Admitting now sends the bed and no date; planning sends no bed and the
 * date, or null when none was entered. What the other mode holds is never sent.
 */
export function admissionBody(model: AdmissionModel, admitNow: boolean, isoDate: (date: Date) => string): AdmissionBody {
  return {
    patient: model.patient!,
    department: model.department!,
    reason: model.reason,
    planned_for: admitNow || model.planned_for === null ? null : isoDate(model.planned_for),
    bed: admitNow ? model.bed : null,
  };
}

/** The admission fields that show a server error under them; any other shows on the form line. */
export const ADMISSION_ERROR_FIELDS = ['patient', 'department', 'reason', 'bed'] as const;

// ---------------------------------------------------------------- ward set-up

/** The keys each kind of structure sends. */
export const STRUCTURE_FIELDS: Readonly<Record<StructureKind, readonly string[]>> = {
  'room-types': ['name', 'nightly_rate'],
  rooms: ['number', 'department', 'room_type'],
  beds: ['label', 'room'],
};

export type StructureValues = Record<string, string | number | null>;

export type StructureEntry = RoomType | Room | Bed;

/** The fields typed as numbers; the others are text or a choice. */
const STRUCTURE_NUMBERS: ReadonlySet<string> = new Set(['nightly_rate']);

/**
 * The form's values for an entry: a copy of its fields, or nothing for a new
 * one. A number shows as the interface's `language` writes it ("15000,00").
 */
export function structureValues(kind: StructureKind, entry: StructureEntry | null | undefined, language: string): StructureValues {
  const values: StructureValues = {};
  if (entry) {
    for (const key of STRUCTURE_FIELDS[kind]) {
      const value = (entry as unknown as Record<string, unknown>)[key] as string | number | null | undefined;
      if (value !== undefined) {
        values[key] = STRUCTURE_NUMBERS.has(key) && value !== null ? numberText(value, language) : value;
      }
    }
  }
  return values;
}

/** The structure dialog's fields, those of every kind: the dialog shows and sends its kind's own. */
export interface StructureModel {
  name: string;
  /** As typed, read as a number when sent. */
  nightly_rate: string;
  number: string;
  department: number | null;
  room_type: number | null;
  label: string;
  room: number | null;
}

/** The longest text each named field takes, as the server stores it. */
export const STRUCTURE_TEXT_LIMITS = { name: 100, number: 30, label: 30 } as const;

/** The dialog's fields for an entry, as `structureValues` gives them; blank for a new one. */
export function structureModel(kind: StructureKind, entry: StructureEntry | null | undefined, language: string): StructureModel {
  const model: StructureModel = { name: '', nightly_rate: '', number: '', department: null, room_type: null, label: '', room: null };
  for (const [key, value] of Object.entries(structureValues(kind, entry, language))) {
    if (value !== null) {
      (model as unknown as StructureValues)[key] = value;
    }
  }
  return model;
}

export type StructurePayload =
  | { body: StructureValues }
  /** A number field whose text gives no number: refused, and why, rather than sent for the server to misread. */
  | { error: 'unreadable'; key: string; problem: NumberProblem };

/**
 * The body for the kind: each of its keys the form holds, as it holds it,
 * a number's text read in `language` and sent as the server writes decimals
 * ("15000,50" goes as "15000.50"). A key never touched in a new entry stays
 * out, so the server tells what is missing; a text typed then erased goes as
 * empty text.
 */
export function structurePayload(kind: StructureKind, values: StructureValues, language: string): StructurePayload {
  const body: StructureValues = {};
  for (const key of STRUCTURE_FIELDS[kind]) {
    if (!Object.hasOwn(values, key)) {
      continue;
    }
    const value = values[key];
    if (STRUCTURE_NUMBERS.has(key) && typeof value === 'string') {
      const reading = readNumber(value, language);
      if (reading.kind === 'unreadable') {
        return { error: 'unreadable', key, problem: reading.problem };
      }
      body[key] = reading.kind === 'number' ? reading.text : '';
    } else {
      body[key] = value;
    }
  }
  return { body };
}

// ---------------------------------------------------------------- vital signs

export interface VitalField {
  key: VitalKey;
  unit: string;
  min: number;
  max: number;
  step: number;
}

/** The order of the table's columns and of the dialog's fields. */
export const VITAL_FIELDS: readonly VitalField[] = [
  { key: 'temperature', unit: '°C', min: 30, max: 45, step: 0.1 },
  { key: 'systolic', unit: 'mmHg', min: 40, max: 300, step: 1 },
  { key: 'diastolic', unit: 'mmHg', min: 20, max: 200, step: 1 },
  { key: 'pulse', unit: '/min', min: 20, max: 250, step: 1 },
  { key: 'respiratory_rate', unit: '/min', min: 4, max: 80, step: 1 },
  { key: 'oxygen_saturation', unit: '%', min: 0, max: 100, step: 1 },
  { key: 'weight', unit: 'kg', min: 0.3, max: 500, step: 0.1 },
  { key: 'pain', unit: '/10', min: 0, max: 10, step: 1 },
];

export function vitalUnit(key: VitalKey): string {
  return VITAL_FIELDS.find((field) => field.key === key)!.unit;
}

/** The trend charts in their order; each is titled `hospitalization.trends.` + id. */
export const TREND_CHARTS: readonly { id: string; keys: readonly VitalKey[] }[] = [
  { id: 'temperature', keys: ['temperature'] },
  { id: 'pulse', keys: ['pulse'] },
  { id: 'bloodPressure', keys: ['systolic', 'diastolic'] },
  { id: 'oxygen_saturation', keys: ['oxygen_saturation'] },
  { id: 'respiratory_rate', keys: ['respiratory_rate'] },
  { id: 'weight', keys: ['weight'] },
  { id: 'pain', keys: ['pain'] },
];

/** A table cell: the value with the digits the server sent, written in `language`; a dash when there is none. */
export function vitalValue(entry: VitalSign, key: VitalKey, language: string): string {
  const value = entry[key];
  return value === null || value === undefined ? EM_DASH : numberText(value, language);
}

/** A stored value as a number for the charts; nothing measured, or nothing readable, is no value, never 0. */
export function vitalNumber(value: number | string | null | undefined): number | null {
  if (value === null || value === undefined || (typeof value === 'string' && value.trim() === '')) {
    return null;
  }
  const number = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(number) ? number : null;
}

export type VitalsPayload =
  | { body: VitalsBody }
  | { error: 'required' }
  /** A field whose text gives no number: refused by name, and why, rather than dropped while the rest saves. */
  | { error: 'unreadable'; key: VitalKey; problem: NumberProblem };

/** The dialog's texts into the body: only what was typed, each as a number read in the interface's `language`. */
export function vitalsPayload(values: Readonly<Partial<Record<VitalKey, string>>>, language: string): VitalsPayload {
  const body: VitalsBody = {};
  for (const { key } of VITAL_FIELDS) {
    const reading = readNumber(values[key] ?? '', language);
    if (reading.kind === 'unreadable') {
      return { error: 'unreadable', key, problem: reading.problem };
    }
    if (reading.kind === 'number') {
      body[key] = reading.value;
    }
  }
  return Object.keys(body).length === 0 ? { error: 'required' } : { body };
}

/** Earliest first, by the time itself: texts with other offsets or precisions do not sort as text. */
export function sortedByTime<T extends { recorded_at: string }>(entries: readonly T[]): T[] {
  return entries
    .map((entry) => ({ entry, at: Date.parse(entry.recorded_at) }))
    .sort((a, b) => a.at - b.at)
    .map(({ entry }) => entry);
}

export interface TrendChart {
  id: string;
  unit: string;
  times: string[];
  series: LineSeries[];
}

/**
 * The trend charts of a stay: its sets earliest first, one series a key
 * styled by its place in the chart; a chart with no value in any series is
 * left out. `label` gives a dictionary text.
 */
export function trendCharts(vitals: readonly VitalSign[], label: (key: string) => string): TrendChart[] {
  const sorted = sortedByTime(vitals);
  const times = sorted.map((entry) => entry.recorded_at);
  return TREND_CHARTS.map((chart) => ({
    id: chart.id,
    unit: vitalUnit(chart.keys[0]),
    times,
    series: chart.keys.map((key, index) => ({
      key,
      label: label(`hospitalization.vitals.${key}`),
      shortLabel: label(`hospitalization.vitalsShort.${key}`),
      ...SERIES_STYLES[index],
      values: sorted.map((entry) => vitalNumber(entry[key])),
    })),
  })).filter((chart) => chart.series.some((line) => line.values.some((value) => value !== null)));
}
