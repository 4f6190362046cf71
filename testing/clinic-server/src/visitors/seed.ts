/**
 * The demo clinic's visitor log, laid around the clinic's instant at the
 * time of the reset: visitors on site and gone today, one from yesterday
 * evening still on site (the end-of-day run has not passed), visits the run
 * closed on earlier days, two weeks of history, visits to patients of the
 * ward's demo stays and, on request, thousands more visits for benchmarks.
 */
import type { Account } from '../model/accounts.ts';
import type { Stay } from '../model/hospitalization.ts';
import type { Patient } from '../model/patients.ts';
import type { Visit, VisitData, VisitorType } from '../model/visits.ts';
import { GENERATED_FIRST_NAMES, GENERATED_LAST_NAMES } from '../patients/seed.ts';
import { addDays, clinicDayOf, clinicInstant } from '../shared/clinic-clock.ts';
import { accountByUsername } from '../shared/rules.ts';
import { pick, random } from '../shared/seeded-random.ts';
import { endOfDay } from './visits.ts';

// Patients of the ward's demo stays (seed-hospitalization.ts), by position in
// the demo list: four in a bed now, the last one discharged three days ago.
const VISITED_PATIENTS = [16, 19, 25, 20, 13];

/** Whom a demo visitor sees: a stay of a patient by position above, a staff member by username, a free text, or nobody in particular. */
type Target = { admission: number } | { staff: string } | { text: string } | null;

type DemoVisit = [name: string, phone: string, type: VisitorType, purpose: string, target: Target];

// On site now, checked in this many minutes ago.
const ON_SITE: [minutesAgo: number, visit: DemoVisit][] = [
  [25, ['Mariama Lefèvre', '+33 6 22 33 44 55', 'patient_visit', 'Visite à son père', { admission: 0 }]],
  [50, ['Oumar Kane', '+221 77 654 32 10', 'patient_visit', 'Visite à sa fille', { admission: 1 }]],
  [75, ['Ibou Ndiaye', '', 'supplier', 'Livraison des repas', { text: 'Cuisine' }]],
  [110, ['Alassane Diouf', '+221 76 111 22 33', 'contractor', 'Maintenance de la climatisation', { staff: 'admin' }]],
  [140, ['Fatou Wade', '+221 70 444 55 66', 'companion', 'Accompagne son oncle en consultation', null]],
  [170, ['Jean Dupont', '', 'other', "Entretien d'embauche", { staff: 'secretary' }]],
];

// Gone today: in and out, minutes ago.
const GONE_TODAY: [inMinutesAgo: number, outMinutesAgo: number, visit: DemoVisit][] = [
  [300, 240, ['Ndèye Diagne', '+221 77 321 54 76', 'patient_visit', 'Visite à son oncle', { admission: 2 }]],
  [280, 265, ['Moussa Fall', '+221 78 900 11 22', 'supplier', 'Livraison de colis', { text: 'Pharmacie' }]],
  [230, 200, ['Aminata Sy', '', 'companion', 'Accompagne sa mère', { staff: 'doctor' }]],
];

// Came yesterday evening and never checked out: the end-of-day run has not passed yet.
const YESTERDAY_EVENING: DemoVisit = ['Cheikh Ba', '+221 76 505 60 70', 'patient_visit', 'Visite du soir', { admission: 2 }];

// Closed by the end-of-day run: days ago, check-in time.
const AUTO_CLOSED: [daysAgo: number, time: string, visit: DemoVisit][] = [
  [2, '18:10', ['Rokhaya Ndiaye', '+221 77 880 99 00', 'patient_visit', 'Visite à son frère', { admission: 0 }]],
  [6, '17:30', ['Paul Mendy', '', 'contractor', 'Réparation de l’ascenseur', { text: 'Services techniques' }]],
];

// Two weeks of history: four visits a day at these times, each lasting so many minutes.
const HISTORY_TIMES: [time: string, minutes: number][] = [['09:10', 35], ['11:25', 20], ['14:40', 75], ['16:05', 45]];
const HISTORY_DAYS = 14;
const HISTORY_VISITS: DemoVisit[] = [
  ['Awa Sarr', '+221 77 101 20 30', 'patient_visit', 'Visite', { admission: 4 }],
  ['Groupe Senelec', '', 'contractor', 'Relevé du compteur', { text: 'Services techniques' }],
  ['Bineta Gaye', '+221 76 222 33 44', 'companion', 'Accompagne son enfant', { staff: 'doctor2' }],
  ['Laboratoires Sahel', '+221 33 820 10 10', 'supplier', 'Livraison de réactifs', { staff: 'labtech' }],
  ['Hawa Diallo', '', 'patient_visit', 'Visite à son mari', { admission: 2 }],
  ['Mamadou Diagne', '+221 70 777 66 55', 'other', 'Rendez-vous administratif', { staff: 'accountant' }],
  ['Khady Seck', '', 'patient_visit', 'Visite à sa grand-mère', { admission: 0 }],
];

const GENERATED_PURPOSES: [VisitorType, string][] = [
  ['patient_visit', 'Visite'],
  ['companion', 'Accompagnement'],
  ['supplier', 'Livraison'],
  ['contractor', 'Maintenance'],
  ['other', 'Rendez-vous'],
];
const GENERATED_DAYS = 730;

export interface VisitSeedOptions {
  /** The clinic's instant the data are laid around. */
  now: Date;
  /** At least this many visits: the demo ones, then generated ones (benchmarks). */
  count?: number;
}

export function seedVisits(
  clinic: number,
  accounts: Map<number, Account>,
  patients: Map<number, Patient>,
  stays: ReadonlyMap<number, Stay>,
  { now, count = 0 }: VisitSeedOptions,
): VisitData {
  const today = clinicDayOf(now);
  const startOfToday = clinicInstant(today).getTime();
  const demoPatients = [...patients.values()].slice(0, 38);
  // Never before today's midnight, however early the clock stands.
  const minutesAgo = (minutes: number) => new Date(Math.max(startOfToday, now.getTime() - minutes * 60_000));

  // The latest stay of each patient visited.
  const admissionIds = VISITED_PATIENTS.map((position) => {
    let found: Stay | undefined;
    for (const stay of stays.values()) if (stay.patient === demoPatients[position]!.id && (!found || stay.id > found.id)) found = stay;
    if (!found) throw new Error(`no demo stay for patient ${position}`);
    return found.id;
  });

  const visits = new Map<number, Visit>();
  const add = ([visitor_name, visitor_phone, visitor_type, purpose, target]: DemoVisit, checkedIn: Date, checkedOut: Date | null, autoClosed = false) => {
    const id = visits.size + 1;
    visits.set(id, {
      id,
      clinic,
      visitor_name,
      visitor_phone,
      visitor_type,
      purpose,
      visited_admission: target !== null && 'admission' in target ? admissionIds[target.admission]! : null,
      visited_staff: target !== null && 'staff' in target ? accountByUsername(accounts, target.staff).id : null,
      visited_free_text: target !== null && 'text' in target ? target.text : '',
      checked_in_at: checkedIn.toISOString(),
      checked_out_at: checkedOut?.toISOString() ?? null,
      auto_closed: autoClosed,
    });
  };

  for (let daysAgo = HISTORY_DAYS; daysAgo >= 1; daysAgo--) {
    const day = addDays(today, -daysAgo);
    HISTORY_TIMES.forEach(([time, minutes], slot) => {
      const checkedIn = clinicInstant(day, time);
      add(HISTORY_VISITS[(daysAgo * HISTORY_TIMES.length + slot) % HISTORY_VISITS.length]!, checkedIn, new Date(checkedIn.getTime() + minutes * 60_000));
    });
  }
  for (const [daysAgo, time, visit] of AUTO_CLOSED) {
    const day = addDays(today, -daysAgo);
    add(visit, clinicInstant(day, time), endOfDay(day), true);
  }
  add(YESTERDAY_EVENING, clinicInstant(addDays(today, -1), '19:40'), null);
  for (const [inAgo, outAgo, visit] of GONE_TODAY) add(visit, minutesAgo(inAgo), minutesAgo(outAgo));
  for (const [ago, visit] of ON_SITE) add(visit, minutesAgo(ago), null);

  const next = random(20260312);
  const staff = [...accounts.values()].filter((account) => account.clinic === clinic && account.roles.some((role) => role !== 'patient'));
  const generatedVisit = (): DemoVisit => {
    const [type, purpose] = pick(next, GENERATED_PURPOSES);
    const name = `${pick(next, [...GENERATED_FIRST_NAMES.female, ...GENERATED_FIRST_NAMES.male])} ${pick(next, GENERATED_LAST_NAMES)}`;
    const phone = next() < 0.6 ? `+221 77 ${String(Math.floor(next() * 1000)).padStart(3, '0')} ${String(Math.floor(next() * 10000)).padStart(4, '0')}` : '';
    const target: Target =
      type === 'patient_visit' ? { admission: Math.floor(next() * admissionIds.length) } : next() < 0.5 ? { staff: pick(next, staff).username } : null;
    return [name, phone, type, purpose, target];
  };
  // A full building for the on-site list, then the history.
  const onSite = Math.min(250, Math.floor(count / 40));
  for (let index = 0; index < onSite && visits.size < count; index++) add(generatedVisit(), minutesAgo(1 + Math.floor(next() * 600)), null);
  while (visits.size < count) {
    const day = addDays(today, -1 - Math.floor(next() * GENERATED_DAYS));
    const checkedIn = clinicInstant(day, `${String(8 + Math.floor(next() * 10)).padStart(2, '0')}:${String(Math.floor(next() * 60)).padStart(2, '0')}`);
    if (next() < 0.01) add(generatedVisit(), checkedIn, endOfDay(day), true);
    else add(generatedVisit(), checkedIn, new Date(checkedIn.getTime() + (10 + Math.floor(next() * 120)) * 60_000));
  }
  return { visits };
}
