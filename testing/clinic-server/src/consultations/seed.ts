/**
 * A clinic's day of consultations and prescriptions, laid around the clinic
 * clock: today's drafts, this week's completed consultations, older
 * validated ones, colleagues' validated ones on the demo doctor's patients;
 * prescriptions of one to four lines; and what the medical records say.
 * With thousands of patients (benchmarks), a few consultations each.
 */
import type { ItemFields } from './prescriptions.ts';
import type { Account } from '../model/accounts.ts';
import type {
  Consultation,
  ConsultationData,
  ConsultationStatus,
  Prescription,
  PrescriptionData,
  PrescriptionStatus,
} from '../model/consultations.ts';
import type { Doctor } from '../model/doctors.ts';
import type { MedicalRecord, Patient } from '../model/patients.ts';
import { addDays, clinicInstant } from '../shared/clinic-clock.ts';
import { accountByUsername } from '../shared/rules.ts';
import { pick, random } from '../shared/seeded-random.ts';

const line = (
  medication_name: string,
  dosage: string,
  frequency: string,
  duration: string,
  quantity: number,
  instructions = '',
): ItemFields => ({ medication_name, dosage, frequency, duration, quantity, instructions });

const LINES = {
  amlodipine: line('Amlodipine 5 mg, comprimé', '1 comprimé', '1 fois par jour, le matin', '30 jours', 1, 'Ne pas arrêter sans avis médical.'),
  hydrochlorothiazide: line('Hydrochlorothiazide 25 mg, comprimé', '1 comprimé', '1 fois par jour', '30 jours', 1),
  paracetamol: line('Paracétamol 500 mg, comprimé', '2 comprimés', '3 fois par jour', '5 jours', 2, 'Espacer les prises de 6 heures au moins ; pas plus de 6 comprimés par jour.'),
  artemether: line('Artéméther/Luméfantrine 20/120 mg', '4 comprimés', 'à 0 h, 8 h, puis matin et soir', '3 jours', 1, 'Prendre avec un repas ou du lait.'),
  amoxicillinSyrup: line('Amoxicilline 250 mg/5 ml, poudre pour suspension buvable', '5 ml', '3 fois par jour', '7 jours', 1.5, 'Bien agiter le flacon avant chaque prise ; conserver au réfrigérateur une fois reconstitué.'),
  omeprazole: line('Oméprazole 20 mg, gélule', '1 gélule', '1 fois par jour, avant le petit-déjeuner', '28 jours', 1),
  metformin: line('Metformine 850 mg, comprimé', '1 comprimé', '2 fois par jour, au milieu des repas', '90 jours', 3),
  bisoprolol: line('Bisoprolol 2,5 mg, comprimé', '1 comprimé', '1 fois par jour', '30 jours', 1, 'Contrôler le pouls ; consulter si moins de 55 battements par minute.'),
  ors: line('Sels de réhydratation orale', '1 sachet dans 1 litre d’eau', 'à volonté après chaque selle liquide', '3 jours', 6),
  zinc: line('Zinc 20 mg, comprimé dispersible', '1 comprimé', '1 fois par jour', '10 jours', 1),
  ibuprofen: line('Ibuprofène 400 mg, comprimé', '1 comprimé', '3 fois par jour, pendant les repas', '5 jours', 1),
  salbutamol: line('Salbutamol 100 µg/dose, inhalateur', '2 bouffées', 'en cas de gêne respiratoire', '3 mois', 1, 'Secouer avant usage ; rincer la bouche après.'),
} as const;
type LineName = keyof typeof LINES;

interface DemoPrescription {
  status: PrescriptionStatus;
  lines: LineName[];
  notes?: string;
}

interface DemoConsultation {
  /** Days before the clinic's today, and the clinic's time of day. */
  daysAgo: number;
  time: string;
  /** Position in the demo patient list. */
  position: number;
  username: string;
  status: ConsultationStatus;
  followUp?: boolean;
  texts: [chief_complaint: string, diagnosis: string, treatment_plan: string];
  prescriptions?: DemoPrescription[];
}

// Positions of the demo doctor's patients: 0 Awa Diop, 1 Cheikh Ndiaye, 3 Mamadou Sow, 5 Jean-Baptiste Mendy,
// 7 Ousmane Gueye, 11 Khadija Ba, 14 Moussa Diallo (with doctor2), 18 Babacar Mbaye, 21 Mame Diarra Thiam, 25 Abdoulaye Wade.
const DEMO_CONSULTATIONS: DemoConsultation[] = [
  // Today's drafts.
  {
    daysAgo: 0, time: '08:15', position: 0, username: 'doctor', status: 'draft', followUp: true,
    texts: ['Contrôle tensionnel ; céphalées matinales depuis une semaine.', 'Hypertension artérielle insuffisamment contrôlée.', ''],
    prescriptions: [{ status: 'draft', lines: ['amlodipine', 'hydrochlorothiazide'] }],
  },
  { daysAgo: 0, time: '09:00', position: 5, username: 'doctor', status: 'draft', texts: ["Douleur thoracique à l'effort depuis trois jours.", '', ''] },
  { daysAgo: 0, time: '09:40', position: 18, username: 'doctor', status: 'draft', texts: ['', '', ''] },
  {
    daysAgo: 0, time: '08:30', position: 4, username: 'doctor2', status: 'draft',
    texts: ['Fièvre à 39 °C et toux depuis deux jours.', 'Suspicion de paludisme simple.', 'TDR paludisme ; antipyrétique ; revoir à 48 h.'],
    prescriptions: [{ status: 'draft', lines: ['paracetamol', 'artemether'] }],
  },
  // A colleague's draft on one of the demo doctor's patients: only its author sees it.
  { daysAgo: 0, time: '10:10', position: 1, username: 'mdiouf', status: 'draft', texts: ['Bilan rythmique demandé par le médecin traitant.', '', ''] },
  // This week's completed consultations.
  {
    daysAgo: 1, time: '10:00', position: 1, username: 'doctor', status: 'completed',
    texts: ['Palpitations nocturnes.', 'Extrasystoles auriculaires bénignes.', 'Holter ECG de 24 h ; réduire café et thé ; revoir dans quinze jours.'],
    prescriptions: [{ status: 'draft', lines: ['bisoprolol'] }],
  },
  { daysAgo: 2, time: '11:30', position: 3, username: 'doctor', status: 'completed', followUp: true, texts: ['Suivi du diabète de type 2.', 'Diabète équilibré (HbA1c 6,8 %).', 'Poursuite de la metformine ; bilan rénal dans trois mois.'] },
  { daysAgo: 3, time: '15:00', position: 14, username: 'doctor2', status: 'completed', texts: ['Crise d’asthme légère après effort.', 'Asthme intermittent.', 'Bronchodilatateur à la demande ; éviction des fumées.'], prescriptions: [{ status: 'draft', lines: ['salbutamol'] }] },
  { daysAgo: 4, time: '09:15', position: 11, username: 'doctor', status: 'completed', texts: ['Brûlures épigastriques.', 'Reflux gastro-œsophagien.', 'IPP quatre semaines ; fractionner les repas.'] },
  { daysAgo: 1, time: '16:20', position: 5, username: 'docdesk', status: 'completed', texts: ['Certificat d’aptitude au sport.', 'Examen normal.', 'Certificat remis.'] },
  { daysAgo: 2, time: '12:00', position: 24, username: 'admindoc', status: 'completed', texts: ['Douleurs lombaires.', 'Lombalgie commune.', 'Antalgiques ; kinésithérapie.'], prescriptions: [{ status: 'draft', lines: ['ibuprofen', 'paracetamol'] }] },
  // Older, validated.
  {
    daysAgo: 12, time: '09:30', position: 0, username: 'doctor', status: 'validated',
    texts: ['Hypertension découverte au dépistage.', 'Hypertension artérielle essentielle, grade 1.', 'Régime pauvre en sel ; amlodipine ; contrôle dans quinze jours.'],
    prescriptions: [{ status: 'validated', lines: ['amlodipine', 'hydrochlorothiazide', 'paracetamol'], notes: 'Automesure tensionnelle matin et soir, trois jours avant le prochain rendez-vous.' }],
  },
  {
    daysAgo: 20, time: '10:45', position: 7, username: 'doctor', status: 'validated',
    texts: ['Fièvre et courbatures.', 'Paludisme simple confirmé (TDR positif).', 'Artéméther/luméfantrine ; hydratation.'],
    prescriptions: [{ status: 'validated', lines: ['artemether', 'paracetamol'] }],
  },
  {
    daysAgo: 35, time: '14:15', position: 21, username: 'doctor', status: 'validated',
    texts: ['Diarrhée aiguë depuis 48 h.', 'Gastro-entérite aiguë sans déshydratation.', 'Réhydratation orale ; zinc.'],
    prescriptions: [
      { status: 'cancelled', lines: ['ibuprofen'], notes: 'Remplacée : anti-inflammatoire déconseillé.' },
      { status: 'validated', lines: ['ors', 'zinc'] },
    ],
  },
  {
    daysAgo: 60, time: '08:50', position: 25, username: 'doctor', status: 'validated', followUp: true,
    texts: ['Suivi cardiologique annuel.', 'Cardiopathie hypertensive stable.', 'Traitement inchangé ; échographie cardiaque dans six mois.'],
    prescriptions: [{ status: 'validated', lines: ['amlodipine', 'bisoprolol', 'metformin', 'omeprazole'] }],
  },
  { daysAgo: 90, time: '11:00', position: 1, username: 'doctor', status: 'validated', texts: ['Bilan de santé.', 'Examen clinique normal.', 'Bilan biologique de routine.'] },
  // Colleagues' validated consultations on the demo doctor's patients: he reads them.
  {
    daysAgo: 25, time: '15:30', position: 0, username: 'mdiouf', status: 'validated',
    texts: ['Avis rythmologique.', 'Pas de trouble du rythme retrouvé.', 'Pas de traitement ; revoir si récidive.'],
    prescriptions: [{ status: 'validated', lines: ['paracetamol'] }],
  },
  {
    daysAgo: 40, time: '16:00', position: 14, username: 'doctor2', status: 'validated',
    texts: ['Toux et fièvre.', 'Angine bactérienne.', 'Amoxicilline sept jours.'],
    prescriptions: [{ status: 'validated', lines: ['amoxicillinSyrup', 'paracetamol'] }],
  },
  {
    daysAgo: 18, time: '09:05', position: 3, username: 'docdesk', status: 'validated',
    texts: ['Renouvellement de traitement.', 'Diabète de type 2.', 'Metformine renouvelée trois mois.'],
    prescriptions: [{ status: 'validated', lines: ['metformin'] }, { status: 'draft', lines: ['omeprazole'] }],
  },
  { daysAgo: 7, time: '10:20', position: 8, username: 'ygaye', status: 'validated', texts: ['Asthénie.', 'Anémie ferriprive.', 'Bilan martial ; supplémentation.'] },
  {
    daysAgo: 30, time: '11:10', position: 4, username: 'doctor2', status: 'validated',
    texts: ['Diarrhée.', 'Gastro-entérite.', 'Réhydratation orale.'],
    prescriptions: [{ status: 'validated', lines: ['ors', 'zinc'] }],
  },
  // The portal patient's: what his portal lists (finalized only) beside a cancelled and a draft one it never shows.
  {
    daysAgo: 6, time: '17:10', position: 7, username: 'doctor', status: 'validated',
    texts: ['Douleurs épigastriques et toux sèche.', 'Gastrite ; bronchite aiguë.', 'IPP un mois ; traitement symptomatique.'],
    prescriptions: [
      { status: 'cancelled', lines: ['ibuprofen'], notes: 'Remplacée : anti-inflammatoire déconseillé avec la gastrite.' },
      { status: 'validated', lines: ['omeprazole', 'paracetamol', 'zinc'], notes: 'Prendre l’oméprazole à jeun.' },
    ],
  },
  {
    daysAgo: 1, time: '16:40', position: 7, username: 'doctor', status: 'completed',
    texts: ['Contrôle après gastrite.', 'Gastrite en voie de guérison.', 'Poursuivre l’IPP deux semaines.'],
    prescriptions: [{ status: 'draft', lines: ['omeprazole'] }],
  },
];

/** What the medical records say, by position in the demo patient list; the others stay empty. */
const DEMO_RECORDS: Record<number, [allergies: string, medical_history: string, observations: string]> = {
  0: ['Pénicilline (urticaire généralisée en 2012).', 'Hypertension artérielle depuis 2019.\nCésarienne en 2016.', 'Bonne observance ; automesure tensionnelle à la maison.'],
  1: ['', 'Extrasystoles auriculaires.\nAppendicectomie dans l’enfance.', ''],
  3: ['Sulfamides.', 'Diabète de type 2 depuis 2010.\nHypertension artérielle.', 'Suivi podologique annuel conseillé.'],
  5: ['Arachide (œdème de Quincke).', 'Aucun antécédent notable.', 'Porte une trousse d’adrénaline.'],
  7: [
    '',
    'Paludisme simple en 2024.\nGastrite en 2026.\nFracture du poignet gauche en 2015, consolidée.',
    'Cholestérol un peu élevé : régime conseillé.\nContrôle du bilan lipidique dans six mois.',
  ],
  11: ['Aspirine ; anti-inflammatoires non stéroïdiens.', 'Reflux gastro-œsophagien.', ''],
  14: ['Poussière de maison, pollens.', 'Asthme intermittent depuis l’âge de six ans.', 'Utilise correctement son inhalateur.'],
  25: ['Iode (produit de contraste).', 'Cardiopathie hypertensive.\nAccident vasculaire cérébral ischémique en 2018, sans séquelle.\nProstatectomie en 2020.', 'Vit avec sa fille ; aide pour la prise des médicaments.'],
  4: ['', 'Drépanocytose hétérozygote (AS).', ''],
};

const GENERATED_TEXTS: [string, string, string][] = [
  ['Fièvre et céphalées.', 'Paludisme simple.', 'Artéméther/luméfantrine ; antipyrétique.'],
  ['Toux productive.', 'Bronchite aiguë.', 'Traitement symptomatique ; revoir si fièvre.'],
  ['Contrôle tensionnel.', 'Hypertension artérielle équilibrée.', 'Poursuite du traitement.'],
  ['Douleurs abdominales.', 'Gastrite.', 'IPP ; règles hygiéno-diététiques.'],
  ['Lombalgies.', 'Lombalgie commune.', 'Antalgiques ; repos relatif.'],
  ['Suivi du diabète.', 'Diabète de type 2.', 'Metformine ; bilan dans trois mois.'],
  ['Éruption cutanée prurigineuse.', 'Dermatite de contact.', 'Éviction ; dermocorticoïde.'],
];
const GENERATED_LINES = Object.keys(LINES) as LineName[];

const MINUTE = 60_000;
const DAY = 86_400_000;
/** Generated consultations reach this far back. */
const GENERATED_DAYS_BACK = 730;

export interface ConsultationSeedOptions {
  today: string;
  now: Date;
}

export function seedConsultations(
  clinic: number,
  accounts: Map<number, Account>,
  doctors: Map<number, Doctor>,
  patients: Map<number, Patient>,
  medicalRecords: Map<number, MedicalRecord>,
  { today, now }: ConsultationSeedOptions,
): ConsultationData & PrescriptionData {
  const consultations = new Map<number, Consultation>();
  const prescriptions = new Map<number, Prescription>();
  const prescriptionItemSequence = { last: 0 };
  const demoPatients = [...patients.values()].slice(0, 38);

  const addPrescription = (consultation: Consultation, status: PrescriptionStatus, lines: readonly ItemFields[], notes: string, created: Date) => {
    const id = prescriptions.size + 1;
    prescriptions.set(id, {
      id,
      clinic,
      patient: consultation.patient,
      doctor: consultation.doctor,
      consultation: consultation.id,
      notes,
      items: lines.map((fields) => ({ id: ++prescriptionItemSequence.last, ...fields })),
      status,
      created_at: created.toISOString(),
    });
  };

  const addConsultation = (fields: Omit<Consultation, 'id' | 'clinic' | 'created_at'>, created: Date): Consultation => {
    const id = consultations.size + 1;
    const consultation: Consultation = { id, clinic, ...fields, created_at: created.toISOString() };
    consultations.set(id, consultation);
    return consultation;
  };

  for (const demo of DEMO_CONSULTATIONS) {
    const date = clinicInstant(addDays(today, -demo.daysAgo), demo.time);
    const [chief_complaint, diagnosis, treatment_plan] = demo.texts;
    const consultation = addConsultation(
      {
        patient: demoPatients[demo.position]!.id,
        doctor: accountByUsername(accounts, demo.username).doctor_id!,
        appointment: null,
        date: date.toISOString(),
        is_follow_up: demo.followUp ?? false,
        chief_complaint,
        diagnosis,
        treatment_plan,
        status: demo.status,
      },
      date,
    );
    demo.prescriptions?.forEach((prescription, index) => {
      // Written at the end of the consultation, never after the clinic's now.
      const created = new Date(Math.min(date.getTime() + (20 + index * 5) * MINUTE, now.getTime()));
      addPrescription(consultation, prescription.status, prescription.lines.map((name) => LINES[name]), prescription.notes ?? '', created);
    });
  }

  for (const [position, [allergies, medical_history, observations]] of Object.entries(DEMO_RECORDS)) {
    const patient = demoPatients[Number(position)]!.id;
    const record = [...medicalRecords.values()].find((candidate) => candidate.patient === patient)!;
    Object.assign(record, { allergies, medical_history, observations });
  }

  // Benchmarks: every generated patient has had one to five consultations, most with a prescription.
  const next = random(20261213);
  const doctorPool = [...doctors.values()].filter((doctor) => doctor.is_active && doctor.clinic === clinic);
  const todayStarts = clinicInstant(today).getTime();
  const weekStarts = clinicInstant(addDays(today, -7)).getTime();
  for (const patient of [...patients.values()].slice(demoPatients.length)) {
    const count = 1 + Math.floor(next() * 5);
    for (let turn = 0; turn < count; turn++) {
      const date = new Date(now.getTime() - Math.floor(next() * GENERATED_DAYS_BACK * DAY));
      const at = date.getTime();
      const status: ConsultationStatus = at >= todayStarts ? 'draft' : at >= weekStarts ? 'completed' : 'validated';
      const doctor = patient.doctors[0] !== undefined && next() < 0.8 ? patient.doctors[0] : pick(next, doctorPool).id;
      const [chief_complaint, diagnosis, treatment_plan] = pick(next, GENERATED_TEXTS);
      const consultation = addConsultation(
        { patient: patient.id, doctor, appointment: null, date: date.toISOString(), is_follow_up: next() < 0.3, chief_complaint, diagnosis, treatment_plan, status },
        date,
      );
      if (next() < 0.8) {
        const lines = Array.from({ length: 1 + Math.floor(next() * 4) }, () => LINES[pick(next, GENERATED_LINES)]);
        const prescriptionStatus: PrescriptionStatus = status !== 'validated' ? 'draft' : next() < 0.05 ? 'cancelled' : 'validated';
        addPrescription(consultation, prescriptionStatus, lines, '', new Date(Math.min(date.getTime() + 20 * MINUTE, now.getTime())));
      }
    }
  }
  return { consultations, prescriptions, prescriptionItemSequence };
}
