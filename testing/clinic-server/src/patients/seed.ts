/**
 * The demo clinic's patients and, on request, thousands more for benchmarks.
 */
import type { Account } from '../model/accounts.ts';
import { BLOOD_TYPES, type BloodType, type Gender, type Patient, type PatientData } from '../model/patients.ts';
import { accountByUsername } from '../shared/rules.ts';
import { pick, random } from '../shared/seeded-random.ts';

type DemoPatient = [
  first_name: string,
  last_name: string,
  gender: Gender,
  date_of_birth: string,
  phone: string,
  email: string,
  blood_type: BloodType,
  national_id: string,
];

// Registered in this order, the first ten in 2025 and the rest in 2026.
const DEMO_PATIENTS: DemoPatient[] = [
  ['Awa', 'Diop', 'female', '1988-04-12', '+221 77 412 36 58', 'awa.diop@exemple.sn', 'O+', '2 751 1988 01234'],
  ['Cheikh', 'Ndiaye', 'male', '1975-11-03', '+221 76 233 10 44', '', 'A+', '1 751 1975 04512'],
  ['Aminata', 'Traoré', 'female', '1992-07-25', '+223 66 45 78 12', 'aminata.traore@exemple.ml', 'B+', ''],
  ['Mamadou', 'Sow', 'male', '1960-02-18', '+221 78 590 21 07', '', 'O-', '1 751 1960 00877'],
  ['Fatoumata', 'Camara', 'female', '2015-09-30', '+224 622 14 55 90', '', 'unknown', ''],
  ['Jean-Baptiste', 'Mendy', 'male', '1983-06-08', '+221 77 801 44 26', 'jb.mendy@exemple.sn', 'AB+', '1 751 1983 02290'],
  ['Mariam', 'Ouédraogo', 'female', '1979-12-21', '+226 70 12 34 56', '', 'A-', ''],
  ['Ousmane', 'Gueye', 'male', '1990-03-14', '+221 77 300 12 12', 'patient@demo.korvel.test', 'O+', '1 751 1990 03141'],
  ['Claire', 'Martin', 'female', '1968-05-02', '+33 6 12 34 56 78', 'claire.martin@exemple.fr', 'A+', ''],
  ['Ibrahima', 'Fall', 'male', '1987-10-10', '+221 70 555 82 19', 'pharmacist@demo.korvel.test', 'B-', '1 751 1987 05561'],
  ['Adama', 'Coulibaly', 'male', '1972-01-27', '+225 07 08 09 10 11', '', 'O+', ''],
  ['Khadija', 'Ba', 'female', '1999-08-16', '+221 76 118 47 30', 'khadija.ba@exemple.sn', 'AB-', '2 751 1999 00419'],
  ['Seydou', 'Keïta', 'male', '1955-04-04', '+223 76 22 11 09', '', 'A+', ''],
  ['Rokhaya', 'Faye', 'female', '1985-02-11', '+221 77 644 90 03', '', 'O+', '2 751 1985 07715'],
  ['Moussa', 'Diallo', 'male', '2008-11-19', '+221 78 120 56 71', '', 'B+', ''],
  ['Nafissatou', 'Sarr', 'female', '1994-06-30', '+221 77 909 18 25', 'nafi.sarr@exemple.sn', 'O-', '2 751 1994 01888'],
  ['Pierre', 'Lefèvre', 'male', '1958-09-09', '+33 6 98 76 54 32', 'pierre.lefevre@exemple.fr', 'A-', ''],
  ['Aïcha', 'Konaté', 'female', '1981-03-03', '+225 05 44 33 22 11', '', 'B+', ''],
  ['Babacar', 'Mbaye', 'male', '1970-07-07', '+221 77 455 63 90', '', 'O+', '1 751 1970 06034'],
  ['Dieynaba', 'Kane', 'female', '2019-01-15', '+221 76 802 11 47', '', 'unknown', ''],
  ['Souleymane', 'Cissé', 'male', '1966-12-01', '+221 70 321 77 08', 'souleymane.cisse@exemple.sn', 'AB+', '1 751 1966 02145'],
  ['Mame Diarra', 'Thiam', 'female', '1997-05-23', '+221 78 660 24 15', '', 'A+', ''],
  ['Lamine', 'Sylla', 'male', '1989-08-29', '+224 664 20 30 40', '', 'O+', ''],
  ['Sophie', 'Bernard', 'female', '1976-04-17', '+33 7 11 22 33 44', 'sophie.bernard@exemple.fr', 'O-', ''],
  ['Yacine', 'Sall', 'female', '2001-10-05', '+221 77 233 98 61', 'yacine.sall@exemple.sn', 'B+', '2 751 2001 00952'],
  ['Abdoulaye', 'Wade', 'male', '1948-05-29', '+221 77 100 20 30', '', 'A+', '1 751 1948 00120'],
  ['Coumba', 'Ndour', 'female', '1986-01-08', '+221 76 540 32 17', '', 'O+', ''],
  ['Boubacar', 'Touré', 'male', '1993-02-22', '+223 65 32 10 98', 'boubacar.toure@exemple.ml', 'B-', ''],
  ['Marie-Louise', 'Gomis', 'female', '1963-09-14', '+221 77 870 43 56', '', 'A-', '2 751 1963 03387'],
  ['Thomas', 'Dubois', 'male', '1995-12-30', '+33 6 45 67 89 01', 'thomas.dubois@exemple.fr', 'AB-', ''],
  ['Fanta', 'Sidibé', 'female', '1977-07-19', '+223 79 88 77 66', '', 'O+', ''],
  ['Pape Malick', 'Niang', 'male', '1984-03-26', '+221 78 210 65 34', '', 'B+', '1 751 1984 04478'],
  ['Astou', 'Seck', 'female', '2012-06-02', '+221 77 652 19 83', '', 'unknown', ''],
  ['Kouadio', 'Yao', 'male', '1980-11-11', '+225 01 23 45 67 89', 'kouadio.yao@exemple.ci', 'O-', ''],
  ['Ndèye', 'Samb', 'female', '1991-04-09', '+221 76 430 88 12', 'ndeye.samb@exemple.sn', 'A+', '2 751 1991 02764'],
  ['Alioune', 'Badiane', 'male', '1974-08-03', '+221 77 519 03 47', '', 'AB+', ''],
  ['Julie', 'Moreau', 'female', '1989-02-14', '+33 6 77 88 99 00', 'julie.moreau@exemple.fr', 'B+', ''],
  ['Modou', 'Lô', 'male', '1969-10-24', '+221 70 908 71 26', '', 'O+', '1 751 1969 05319'],
];

/** Patients each doctor treats, by position in the list above; doctors by username. */
const TREATED_BY: Record<string, number[]> = {
  // Pierre Lefèvre (16) lies in his ward, as do 1, 3, 5 and 18.
  doctor: [0, 1, 3, 5, 7, 11, 14, 16, 18, 21, 25],
  // The children, Moussa Diallo (14) shared with the demo doctor.
  doctor2: [4, 14, 19, 32],
  // A doctor attends only the stays of patients he or she treats, as the
  // admission refuses any other: theirs lie in the ward.
  mdiouf: [23],
  ygaye: [20, 33],
};
/** Deactivated patients, by position. */
const INACTIVE_PATIENTS = [12, 30];
/** The patient whose portal account is the demo account "patient". */
const PORTAL_PATIENT = 7;
export const PORTAL_USERNAME = 'patient';

export const GENERATED_FIRST_NAMES: Record<'male' | 'female', string[]> = {
  male: [
    'Abdou', 'Amadou', 'Assane', 'Bakary', 'Daouda', 'El Hadji', 'Habib', 'Idrissa', 'Issa', 'Kalidou',
    'Lassana', 'Malick', 'Oumar', 'Pathé', 'Saliou', 'Samba', 'Serigne', 'Youssouf', 'Antoine', 'Lucas',
    'Nicolas', 'Hugo', 'Koffi', 'Yaw', 'Sékou', 'Demba', 'Alassane', 'Aliou', 'Tidiane', 'Mohamed',
  ],
  female: [
    'Adja', 'Aïssatou', 'Binta', 'Bineta', 'Diarra', 'Fatou', 'Kadiatou', 'Maimouna', 'Mariama', 'Ndeye Fatou',
    'Oumou', 'Penda', 'Ramatoulaye', 'Safiatou', 'Sokhna', 'Awa', 'Adjoa', 'Akissi', 'Emma', 'Léa',
    'Chloé', 'Camille', 'Hawa', 'Salimata', 'Djeneba', 'Assietou', 'Korka', 'Seynabou', 'Mbayang', 'Ngoné',
  ],
};
export const GENERATED_LAST_NAMES = [
  'Diop', 'Ndiaye', 'Fall', 'Sow', 'Ba', 'Sy', 'Diallo', 'Gueye', 'Faye', 'Seck', 'Sarr', 'Mbaye', 'Cissé',
  'Kane', 'Camara', 'Traoré', 'Keïta', 'Coulibaly', 'Konaté', 'Ouattara', 'Touré', 'Barry', 'Bah', 'Dramé',
  'Thiam', 'Niang', 'Ly', 'Wade', 'Dieng', 'Diouf', 'Sène', 'Ndour', 'Mendy', 'Gomis', 'Sagna', 'Tall',
  'Kouamé', "N'Guessan", 'Kaboré', 'Ouédraogo', 'Sawadogo', 'Martin', 'Bernard', 'Dubois', 'Petit', 'Robert',
];

function two(n: number): string {
  return String(n).padStart(2, '0');
}

export function formatPatientNumber(year: number, sequence: number): string {
  return `PAT-${year}-${String(sequence).padStart(5, '0')}`;
}

/**
 * The demo patients, then generated ones until `count` patients exist (no
 * more than the demo ones when `count` is smaller).
 */
export function seedPatients(clinic: number, accounts: Map<number, Account>, count = 0): PatientData {
  const doctorOf = (username: string): number => {
    const id = accountByUsername(accounts, username).doctor_id;
    if (id === null) throw new Error(`"${username}" has no doctor profile`);
    return id;
  };
  const treating = Object.entries(TREATED_BY).map(([username, positions]) => ({ doctor: doctorOf(username), positions }));
  const demoDoctor = doctorOf('doctor');
  const portalAccount = accountByUsername(accounts, PORTAL_USERNAME).id;
  const patients = new Map<number, Patient>();
  let sequence = 0;
  const add = (patient: Omit<Patient, 'id' | 'clinic' | 'patient_number'>) => {
    sequence += 1;
    const id = sequence;
    const year = Number(patient.created_at.slice(0, 4));
    patients.set(id, { id, clinic, patient_number: formatPatientNumber(year, sequence), ...patient });
  };

  DEMO_PATIENTS.forEach(([first_name, last_name, gender, date_of_birth, phone, email, blood_type, national_id], index) => {
    const created = index < 10 ? new Date(Date.UTC(2025, index, 3 + index, 9, 30)) : new Date(Date.UTC(2026, 0, 5, 10) + (index - 10) * 9 * 86_400_000);
    add({
      first_name,
      last_name,
      phone,
      email,
      date_of_birth,
      gender,
      blood_type,
      national_id,
      photo: null,
      is_active: !INACTIVE_PATIENTS.includes(index),
      created_at: created.toISOString(),
      doctors: treating.filter(({ positions }) => positions.includes(index)).map(({ doctor }) => doctor),
      account: index === PORTAL_PATIENT ? portalAccount : null,
    });
  });

  const next = random(20260101);
  while (patients.size < count) {
    const gender: Gender = next() < 0.5 ? 'female' : 'male';
    const born = new Date(Date.UTC(1940 + Math.floor(next() * 85), Math.floor(next() * 12), 1 + Math.floor(next() * 28)));
    const created = new Date(Date.UTC(2024, 0, 1) + Math.floor(next() * 3 * 365) * 86_400_000);
    add({
      first_name: pick(next, GENERATED_FIRST_NAMES[gender]),
      last_name: pick(next, GENERATED_LAST_NAMES),
      phone: `+221 7${pick(next, [0, 5, 6, 7, 8])} ${String(Math.floor(next() * 1000)).padStart(3, '0')} ${two(Math.floor(next() * 100))} ${two(Math.floor(next() * 100))}`,
      email: '',
      date_of_birth: `${born.getUTCFullYear()}-${two(born.getUTCMonth() + 1)}-${two(born.getUTCDate())}`,
      gender,
      blood_type: pick(next, BLOOD_TYPES),
      national_id: '',
      photo: null,
      is_active: next() > 0.03,
      created_at: created.toISOString(),
      doctors: next() < 0.1 ? [demoDoctor] : [],
      account: null,
    });
  }

  return { patients, emergencyGrants: [], patientSequence: new Map([[clinic, sequence]]) };
}
