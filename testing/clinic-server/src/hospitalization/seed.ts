/**
 * The demo clinic's wards and a ward day laid around the clinic's instant at
 * the reset: three room types, rooms and about forty beds in three
 * departments (and a closed maternity room), stays in every status (admitted ones with bed changes, some
 * planned, discharged and billed, cancelled), days of vital signs, nursing
 * notes, and a doctor account without a doctor profile. Stays go through
 * the same steps as the API's, so beds, bed histories and invoices agree.
 */
import { admitStay, cancelStay, createStay, dischargeStay, type StayWorld, transferStay } from './hospitalization.ts';
import type { Account, Clinic, PasswordHash } from '../model/accounts.ts';
import type { Department } from '../model/doctors.ts';
import type { Bed, HospitalizationData, Room, Stay, VitalKey, VitalSet } from '../model/hospitalization.ts';
import { addDays, clinicDayOf, clinicInstant } from '../shared/clinic-clock.ts';
import { accountByUsername, accountName, addAccount } from '../shared/rules.ts';

const ROOM_TYPES: [name: string, rate: number][] = [
  ['Chambre individuelle', 2_500_000],
  ['Chambre double', 1_500_000],
  ['Box de soins intensifs', 6_000_000],
];

type DemoRoom = [department: string, number: string, roomType: number, labels: string[], archived?: boolean];

// Room types by position above.
const ROOMS: DemoRoom[] = [
  ['CARD', '10', 1, ['A', 'B']],
  ['CARD', '11', 0, ['A']],
  ['CARD', '12', 1, ['A', 'B']],
  ['CARD', '14', 1, ['A', 'B']],
  ['CARD', '15', 0, ['A']],
  ['CARD', '16', 1, ['A', 'B']],
  ['CARD', '17', 1, ['A', 'B']],
  ['PED', '1', 1, ['1', '2']],
  ['PED', '2', 1, ['1', '2']],
  ['PED', '3', 1, ['1', '2']],
  ['PED', '4', 0, ['1']],
  ['PED', '5', 1, ['1', '2']],
  ['PED', '6', 1, ['1', '2']],
  ['MG', '7', 1, ['A', 'B']],
  ['MG', '8', 1, ['A', 'B', 'C']],
  ['MG', '9', 0, ['A']],
  ['MG', '20', 1, ['A', 'Fenêtre']],
  ['MG', '21', 1, ['A', 'B']],
  ['MG', '22', 1, ['A', 'B']],
  ['CARD', 'USIC 1', 2, ['A']],
  ['CARD', 'USIC 2', 2, ['A']],
  ['CARD', 'USIC 3', 2, ['A']],
  ['CARD', 'USIC 4', 2, ['A']],
  // Closed for works: kept in the set-up, off the board.
  ['CARD', 'USIC 5', 2, ['A'], true],
  // The maternity ward closed with its department last week.
  ['MAT', '5', 1, ['A', 'B'], true],
];

/** A bed by department code, room number and label: "CARD 12 A". */
type BedRef = string;

interface DemoStay {
  /** Patient by position in the demo list. */
  patient: number;
  department: string;
  doctor: string;
  reason: string;
  /** Days before today and clinic time of the admission ("now-3h" style offsets are `hoursAgo`). */
  admitted?: { bed: BedRef; at: When };
  moves?: { bed: BedRef; at: When; reason: string }[];
  discharged?: { at: When; summary: string };
  planned?: { day: number | null; cancelled?: boolean };
}

/** Days before today at a clinic time, or hours before now (never before today's midnight). */
type When = { daysAgo: number; time: string } | { hoursAgo: number };

const STAYS: DemoStay[] = [
  // Visitors come to see these first four (the visitor log names their beds).
  {
    patient: 16,
    department: 'CARD',
    doctor: 'doctor',
    reason: 'Insuffisance cardiaque décompensée, dyspnée de repos.',
    admitted: { bed: 'CARD 12 A', at: { daysAgo: 4, time: '10:00' } },
  },
  {
    patient: 19,
    department: 'PED',
    doctor: 'doctor2',
    reason: 'Bronchiolite, surveillance respiratoire.',
    admitted: { bed: 'PED 3 2', at: { daysAgo: 2, time: '10:00' } },
  },
  {
    patient: 25,
    department: 'MG',
    doctor: 'docdesk',
    reason: 'Pneumopathie chez un patient âgé, antibiothérapie intraveineuse.',
    admitted: { bed: 'MG 8 B', at: { daysAgo: 9, time: '10:00' } },
    moves: [{ bed: 'MG 7 B', at: { daysAgo: 1, time: '15:30' }, reason: 'Rapproché du poste de soins' }],
  },
  {
    patient: 20,
    department: 'CARD',
    doctor: 'ygaye',
    reason: 'Surveillance après une crise hypertensive.',
    admitted: { bed: 'CARD USIC 2 A', at: { daysAgo: 1, time: '10:00' } },
  },
  { patient: 1, department: 'CARD', doctor: 'doctor', reason: 'Douleur thoracique, bilan coronarien.', admitted: { bed: 'CARD 10 A', at: { daysAgo: 6, time: '09:15' } } },
  { patient: 3, department: 'CARD', doctor: 'doctor', reason: 'Fibrillation auriculaire rapide.', admitted: { bed: 'CARD 11 A', at: { daysAgo: 2, time: '16:40' } } },
  { patient: 5, department: 'CARD', doctor: 'doctor', reason: 'Malaise à l’effort, surveillance du rythme.', admitted: { bed: 'CARD 14 B', at: { hoursAgo: 3 } } },
  {
    patient: 18,
    department: 'CARD',
    doctor: 'doctor',
    reason: 'Poussée hypertensive.',
    admitted: { bed: 'CARD 14 A', at: { daysAgo: 3, time: '11:20' } },
    moves: [{ bed: 'CARD 15 A', at: { daysAgo: 0, time: '08:10' }, reason: 'Chambre individuelle demandée par la famille' }],
  },
  { patient: 32, department: 'PED', doctor: 'doctor2', reason: 'Déshydratation sur gastro-entérite.', admitted: { bed: 'PED 1 1', at: { daysAgo: 1, time: '18:05' } } },
  { patient: 22, department: 'MG', doctor: 'docdesk', reason: 'Paludisme grave, traitement par artésunate.', admitted: { bed: 'MG 9 A', at: { daysAgo: 5, time: '13:00' } } },
  { patient: 27, department: 'MG', doctor: 'docdesk', reason: 'Diabète déséquilibré.', admitted: { bed: 'MG 20 Fenêtre', at: { daysAgo: 3, time: '09:45' } } },
  { patient: 33, department: 'CARD', doctor: 'ygaye', reason: 'Détresse respiratoire, oxygénothérapie.', admitted: { bed: 'CARD USIC 1 A', at: { daysAgo: 2, time: '02:30' } } },
  { patient: 35, department: 'MG', doctor: 'docdesk', reason: 'Cellulite de la jambe gauche.', admitted: { bed: 'MG 21 A', at: { daysAgo: 7, time: '17:00' } } },
  { patient: 23, department: 'CARD', doctor: 'mdiouf', reason: 'Syncope, enregistrement Holter.', admitted: { bed: 'CARD 17 B', at: { daysAgo: 1, time: '12:00' } } },
  // Planned.
  { patient: 4, department: 'PED', doctor: 'doctor2', reason: 'Amygdalectomie programmée.', planned: { day: 2 } },
  { patient: 21, department: 'CARD', doctor: 'doctor', reason: 'Bilan rythmique à programmer.', planned: { day: null } },
  { patient: 28, department: 'MG', doctor: 'docdesk', reason: 'Cure de fer intraveineuse.', planned: { day: 0 } },
  // Discharged and billed at the clinic's flat rate (none on a patient with a draft already).
  {
    patient: 13,
    department: 'MAT',
    doctor: 'docdesk',
    reason: 'Pyélonéphrite aiguë du troisième trimestre.',
    admitted: { bed: 'MAT 5 A', at: { daysAgo: 8, time: '10:00' } },
    moves: [{ bed: 'MAT 5 B', at: { daysAgo: 6, time: '09:00' }, reason: '' }],
    discharged: {
      at: { daysAgo: 3, time: '11:00' },
      summary: 'Apyrexie depuis 48 h, relais per os.\nAmoxicilline-acide clavulanique 7 jours.\nContrôle ECBU à J10.',
    },
  },
  {
    patient: 2,
    department: 'CARD',
    doctor: 'doctor',
    reason: 'Péricardite.',
    admitted: { bed: 'CARD 16 A', at: { daysAgo: 3, time: '14:00' } },
    discharged: { at: { daysAgo: 1, time: '10:30' }, summary: 'Évolution favorable sous anti-inflammatoires.' },
  },
  {
    patient: 6,
    department: 'MG',
    doctor: 'docdesk',
    reason: 'Surveillance après une chute.',
    admitted: { bed: 'MG 7 A', at: { hoursAgo: 6 } },
    discharged: { at: { hoursAgo: 1 }, summary: '' },
  },
  {
    patient: 11,
    department: 'CARD',
    doctor: 'doctor',
    reason: 'Palpitations.',
    admitted: { bed: 'CARD 12 B', at: { daysAgo: 12, time: '15:00' } },
    discharged: { at: { daysAgo: 10, time: '09:00' }, summary: 'Holter sans anomalie.' },
  },
  {
    patient: 29,
    department: 'CARD',
    doctor: 'ygaye',
    reason: 'Intoxication médicamenteuse, surveillance.',
    admitted: { bed: 'CARD USIC 3 A', at: { daysAgo: 4, time: '23:10' } },
    discharged: { at: { hoursAgo: 2 }, summary: 'Retour à domicile, suivi psychiatrique proposé.' },
  },
  // Cancelled.
  { patient: 15, department: 'CARD', doctor: 'doctor', reason: 'Coronarographie.', planned: { day: 5, cancelled: true } },
  { patient: 37, department: 'MG', doctor: 'docdesk', reason: 'Bilan de chutes.', planned: { day: null, cancelled: true } },
];

/** Beds out of service on the board. */
const OUT_OF_SERVICE: BedRef[] = ['CARD 16 B', 'PED 5 2'];
/** Beds left today or yesterday and not cleaned yet; the others left have been. */
const STILL_CLEANING: BedRef[] = ['CARD 14 A', 'MG 8 B', 'MG 7 A', 'CARD USIC 3 A'];
/** Archived beds: off the board, kept in the set-up. */
const ARCHIVED_BEDS: BedRef[] = ['MG 8 C'];

/** Position of the stay with days of vital signs, of the one with systolic pressure only, and of the one with a single set. */
const FULL_VITALS = 0;
const SYSTOLIC_ONLY = 2;
const ONE_SET = 1;

const NOTES: [stay: number, hoursAgo: number, author: string, note: string][] = [
  [0, 90, 'nurse', 'Arrivée dans le service, installé en position demi-assise.\nOrthopnée, œdèmes des membres inférieurs.\nDiurèse à surveiller.'],
  [0, 60, 'nurse', 'Fièvre à 39,2 °C à 22 h : hémocultures prélevées, médecin prévenu.'],
  [0, 30, 'doctor', 'Apyrexie ce matin.\nPoursuite du traitement diurétique, poids quotidien.'],
  [0, 5, 'nurse', 'Nuit calme. Tension < 90 : prévenir le médecin.'],
  [2, 20, 'nurse', 'Transfert en chambre 7 pour rapprocher du poste de soins.\nFamille informée.'],
  [3, 10, 'nurse', 'Tension stable sous traitement intraveineux.'],
];

export interface HospitalizationSeed {
  clinic: Clinic;
  password: PasswordHash;
  now: Date;
  /** Sets of vital signs of the first stay, for benchmarks; the demo's days of them when 0. */
  vitalCount?: number;
}

/**
 * Fills the ward's maps of `world` (empty until then) and adds what the
 * ward needs to its departments, accounts and invoices.
 */
export function seedHospitalization(world: StayWorld & { accounts: Map<number, Account>; departments: Map<number, Department> }, input: HospitalizationSeed): void {
  const { clinic, now } = input;
  const { accounts, departments, patients } = world;
  const today = clinicDayOf(now);
  const startOfToday = clinicInstant(today).getTime();
  const instant = (when: When): Date =>
    'hoursAgo' in when
      ? new Date(Math.max(startOfToday, now.getTime() - when.hoursAgo * 3_600_000))
      : new Date(Math.min(now.getTime(), clinicInstant(addDays(today, -when.daysAgo), when.time).getTime()));

  const departmentId = (code: string) => [...departments.values()].find((department) => department.code === code)!.id;

  // A doctor who has no doctor profile yet: reads the ward, admits no one.
  addAccount(accounts, {
    username: 'intern',
    email: 'intern@demo.korvel.test',
    first_name: 'Lamine',
    last_name: 'Diatta',
    photo: null,
    roles: ['doctor'],
    language: 'fr',
    clinic: clinic.id,
    doctor_id: null,
    is_active: true,
    password: input.password,
  });

  const data: HospitalizationData = world;
  ROOM_TYPES.forEach(([name, nightly_rate], index) => data.roomTypes.set(index + 1, { id: index + 1, clinic: clinic.id, name, nightly_rate, is_active: true }));
  const beds = new Map<BedRef, Bed>();
  const closedRooms: Room[] = [];
  for (const [code, number, roomType, labels, archived = false] of ROOMS) {
    // Archived once the stays below have left them.
    const room = { id: data.rooms.size + 1, clinic: clinic.id, number, department: departmentId(code), room_type: roomType + 1, is_active: true };
    if (archived) closedRooms.push(room);
    data.rooms.set(room.id, room);
    for (const label of labels) {
      const bed: Bed = { id: data.beds.size + 1, clinic: clinic.id, room: room.id, label, status: 'free', is_active: true };
      data.beds.set(bed.id, bed);
      beds.set(`${code} ${number} ${label}`, bed);
    }
  }
  const bed = (ref: BedRef): Bed => {
    const found = beds.get(ref);
    if (!found) throw new Error(`no demo bed "${ref}"`);
    return found;
  };

  const demoPatients = [...patients.values()].slice(0, 38);
  const doctorOf = (username: string) => accountByUsername(accounts, username);
  const nurseName = accountName(accountByUsername(accounts, 'nurse'));

  // In the order things happened, so bed histories and invoice numbers follow the clock.
  type Step = { at: Date; run: () => void };
  const steps: Step[] = [];
  const stays: Stay[] = [];
  STAYS.forEach((demo, index) => {
    const doctor = doctorOf(demo.doctor);
    const actor = (at: Date, name = accountName(doctor)) => ({ name, now: at });
    const created = demo.admitted ? instant(demo.admitted.at) : new Date(startOfToday - (index + 2) * 86_400_000);
    steps.push({
      at: created,
      run: () => {
        stays[index] = createStay(
          world,
          {
            clinic: clinic.id,
            patient: demoPatients[demo.patient]!.id,
            department: departmentId(demo.department),
            doctor: doctor.doctor_id,
            reason: demo.reason,
            planned_for: demo.planned && demo.planned.day !== null ? addDays(today, demo.planned.day) : null,
            bed: null,
          },
          actor(created),
        );
        if (demo.admitted) admitStay(world, stays[index]!, bed(demo.admitted.bed).id, actor(created));
        if (demo.planned?.cancelled) cancelStay(stays[index]!);
      },
    });
    for (const move of demo.moves ?? []) {
      const at = instant(move.at);
      steps.push({ at, run: () => transferStay(world, stays[index]!, bed(move.bed).id, move.reason, actor(at, nurseName)) });
    }
    if (demo.discharged) {
      const at = instant(demo.discharged.at);
      const summary = demo.discharged.summary;
      steps.push({ at, run: () => dischargeStay(world, clinic, stays[index]!, summary, actor(at)) });
    }
  });
  steps.sort((a, b) => a.at.getTime() - b.at.getTime()).forEach((step) => step.run());
  // Ids in the order of the table above (numbers follow the clock), so the
  // first stays, which the visitor log names, keep theirs from one change of
  // the table to the next.
  data.stays.clear();
  stays.forEach((stay, index) => {
    stay.id = index + 1;
    data.stays.set(stay.id, stay);
  });
  // Beds left long ago have been cleaned since.
  const stillCleaning = new Set(STILL_CLEANING.map((ref) => bed(ref).id));
  for (const each of data.beds.values()) if (each.status === 'cleaning' && !stillCleaning.has(each.id)) each.status = 'free';
  for (const room of closedRooms) room.is_active = false;
  for (const ref of OUT_OF_SERVICE) bed(ref).status = 'out_of_service';
  for (const ref of ARCHIVED_BEDS) bed(ref).is_active = false;

  const nurse = accountByUsername(accounts, 'nurse').id;
  const addSet = (stay: Stay, at: Date, values: VitalSet['values'], by = nurse) => {
    const id = data.vitalSets.size + 1;
    data.vitalSets.set(id, { id, clinic: clinic.id, stay: stay.id, recorded_at: at.toISOString(), recorded_by: by, values });
  };

  const full = stays[FULL_VITALS]!;
  const from = new Date(full.admitted_at!).getTime();
  const count = input.vitalCount ?? 0;
  if (count > 0) {
    // Evenly from the admission to now: as many sets as asked, the same curves.
    const step = (now.getTime() - from) / count;
    for (let n = 1; n <= count; n++) addSet(full, new Date(from + n * step), wardValues((n * step) / 3_600_000, n));
  } else {
    // Every four to six hours since the admission.
    const gaps = [4, 6, 5, 4, 6, 5];
    for (let at = from + 1_800_000, n = 0; at <= now.getTime(); at += gaps[n % gaps.length]! * 3_600_000, n++) {
      addSet(full, new Date(at), wardValues((at - from) / 3_600_000, n), n % 5 === 2 ? accountByUsername(accounts, 'doctor').id : nurse);
    }
  }

  const systolicOnly = stays[SYSTOLIC_ONLY]!;
  for (let hours = 48, n = 0; hours >= 0; hours -= 6, n++) {
    addSet(systolicOnly, new Date(Math.max(new Date(systolicOnly.admitted_at!).getTime(), now.getTime() - hours * 3_600_000)), { systolic: 128 + ((n * 7) % 19) });
  }
  const oneSet = stays[ONE_SET]!;
  addSet(oneSet, new Date(new Date(oneSet.admitted_at!).getTime() + 3_600_000), {
    temperature: 381,
    pulse: 132,
    respiratory_rate: 44,
    oxygen_saturation: 94,
    weight: 124,
  });

  for (const [position, hoursAgo, author, note] of NOTES) {
    const stay = stays[position]!;
    const at = Math.max(new Date(stay.admitted_at!).getTime(), now.getTime() - hoursAgo * 3_600_000);
    const id = data.nursingNotes.size + 1;
    data.nursingNotes.set(id, { id, clinic: clinic.id, stay: stay.id, note, recorded_at: new Date(at).toISOString(), recorded_by: accountByUsername(accounts, author).id });
  }
}

/**
 * A heart-failure patient's measurements `hours` after admission: a fever
 * from the first evening to the second morning, the pressure coming down,
 * the weight falling under diuretics, weighed once a day. `n` varies the
 * readings a little, the same on every run.
 */
function wardValues(hours: number, n: number): Partial<Record<VitalKey, number>> {
  const wobble = ((n * 37) % 7) - 3;
  const fever = hours > 10 && hours < 40 ? Math.round(18 * Math.sin(((hours - 10) / 30) * Math.PI)) : 0;
  const values: Partial<Record<VitalKey, number>> = {
    temperature: 368 + fever + (wobble % 3),
    systolic: Math.max(100, 152 - Math.floor(hours / 4) + wobble),
    diastolic: Math.max(60, 92 - Math.floor(hours / 8) + (wobble % 2)),
    pulse: 88 + Math.round(fever / 2) + wobble,
    respiratory_rate: 22 - Math.min(6, Math.floor(hours / 16)),
    oxygen_saturation: Math.min(99, 92 + Math.floor(hours / 12)),
    pain: Math.max(0, 4 - Math.floor(hours / 24)),
  };
  if (n % 5 === 0) values.weight = 842 - Math.min(60, Math.floor(hours / 2));
  return values;
}
