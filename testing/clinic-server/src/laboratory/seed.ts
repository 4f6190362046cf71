/**
 * The demo laboratory: a catalogue of about thirty tests priced in XOF, with
 * reference ranges of every shape and two archived tests; about forty orders
 * of the last weeks in every status, laid around the clinic clock's day, with
 * values out of range, a correction, an attached PDF and validated orders
 * billed through the same step as the API's; and, on request, thousands of
 * orders for benchmarks.
 */
import { addLinesToDraft, issueInvoice } from '../billing/invoices.ts';
import { emptyLaboratoryData, isOutOfRange, newOrderItem, nextLabOrderNumber } from './laboratory.ts';
import type { Account, Clinic } from '../model/accounts.ts';
import type { InvoiceData } from '../model/billing.ts';
import type { LaboratoryData, LabOrder, LabOrderStatus, LabResult, LabTest } from '../model/laboratory.ts';
import type { Patient } from '../model/patients.ts';
import { addDays, clinicInstant } from '../shared/clinic-clock.ts';
import { accountByUsername } from '../shared/rules.ts';
import { pick, random } from '../shared/seeded-random.ts';

type DemoTest = [code: string, name: string, price: number, unit: string, min: number | null, max: number | null, active?: false];

// Prices in XOF, VAT included; bounds as a West-African laboratory prints them.
const DEMO_TESTS: DemoTest[] = [
  ['NFS', 'Numération formule sanguine (NFS)', 8500, '', null, null],
  ['HB', 'Hémoglobine', 3000, 'g/dL', 12, 16],
  ['GB', 'Leucocytes', 3000, 'G/L', 4, 10],
  ['PLQ', 'Plaquettes', 3000, 'G/L', 150, 400],
  ['VS', 'Vitesse de sédimentation', 2500, 'mm/h', null, 20],
  ['GLY', 'Glycémie à jeun', 3800, 'g/L', 0.7, 1.1],
  ['HBA1C', 'Hémoglobine glyquée (HbA1c)', 12000, '%', null, 6],
  ['CREA', 'Créatininémie', 5700, 'mg/L', 6, 12],
  ['UREE', 'Urée sanguine', 4000, 'g/L', 0.15, 0.45],
  ['NA', 'Natrémie', 4000, 'mmol/L', 135, 145],
  ['K', 'Kaliémie', 4000, 'mmol/L', 3.5, 5],
  ['CA', 'Calcémie', 4000, 'mg/L', 85, 105],
  ['CRP', 'Protéine C réactive (CRP)', 3500, 'mg/L', null, 6],
  ['CHOL', 'Cholestérol total', 5000, 'g/L', null, 2],
  ['HDL', 'Cholestérol HDL', 5000, 'g/L', 0.4, null],
  ['TG', 'Triglycérides', 5000, 'g/L', null, 1.5],
  ['ASAT', 'Transaminases ASAT', 4500, 'UI/L', null, 40],
  ['ALAT', 'Transaminases ALAT', 4500, 'UI/L', null, 41],
  ['BILI', 'Bilirubine totale', 4500, 'mg/L', 0, 10],
  ['ALB', 'Albuminémie', 5000, 'g/L', 35, 50],
  ['TSH', 'TSH ultrasensible', 15000, 'mUI/L', 0.27, 4.2],
  ['FER', 'Ferritine', 12000, 'µg/L', 30, 400],
  ['VITD', 'Vitamine D (25-OH)', 20000, 'ng/mL', 30, null],
  ['PSA', 'PSA total', 12000, 'ng/mL', null, 4],
  ['PROTU', 'Protéinurie des 24 heures', 4500, 'g/24 h', null, 0.15],
  ['GE', 'Goutte épaisse (paludisme)', 2500, '', null, null],
  ['TDR', 'Test de diagnostic rapide du paludisme', 2000, '', null, null],
  ['HIV', 'Sérologie VIH 1 et 2', 5000, '', null, null],
  ['AGHBS', 'Antigène HBs', 6000, '', null, null],
  ['GSRH', 'Groupe sanguin et rhésus', 4000, '', null, null],
  ['ECBU', 'Examen cytobactériologique des urines (ECBU)', 7500, '', null, null],
  ['WIDAL', 'Sérodiagnostic de Widal et Félix', 5000, '', null, null, false],
  ['TPHA', 'TPHA-VDRL (syphilis)', 6000, '', null, null, false],
];

/** A value within the range of each test, and the wording of the text results. */
const NORMAL_VALUES: Record<string, string> = {
  NFS: 'Normale', HB: '13.2', GB: '6.8', PLQ: '245', VS: '12', GLY: '0.92', HBA1C: '5.6', CREA: '9.1', UREE: '0.28', NA: '139',
  K: '4.1', CA: '94', CRP: '3', CHOL: '1.72', HDL: '0.55', TG: '1.1', ASAT: '24', ALAT: '27', BILI: '6', ALB: '42', TSH: '1.8',
  FER: '120', VITD: '34', PSA: '1.2', PROTU: '0.08', GE: 'Négative', TDR: 'Négatif', HIV: 'Négatif', AGHBS: 'Négatif',
  GSRH: 'O Rh+', ECBU: 'Stérile',
};

interface DemoOrder {
  daysAgo: number;
  time: string;
  /** Position in the demo patient list. */
  position: number;
  username: string;
  status: LabOrderStatus;
  tests: string[];
  /** Values other than the normal ones, by test code. */
  values?: Record<string, string>;
  comments?: Record<string, string>;
  note?: string;
  /** The test whose validated value was corrected, with the value it first had and why. */
  correction?: { code: string; first: string; reason: string };
  /** The test that carries an attached PDF. */
  attachment?: string;
}

// Validated orders are billed: they go to patients without invoices of their
// own and without a stay (Awa Diop's statement, Cheikh Ndiaye's first draft,
// the day's invoices and the nights a discharge bills stay as they are), and
// to the portal patient, Ousmane Gueye (7).
const DEMO_ORDERS: DemoOrder[] = [
  // Today: new requests for the technicians, one already collected.
  { daysAgo: 0, time: '08:40', position: 0, username: 'doctor', status: 'requested', tests: ['NFS', 'CRP', 'GLY'], note: 'Patiente à jeun depuis 22 h.' },
  { daysAgo: 0, time: '09:15', position: 3, username: 'doctor', status: 'requested', tests: ['HBA1C', 'CREA', 'K'], note: 'Diabète de type 2 sous metformine.' },
  { daysAgo: 0, time: '09:50', position: 4, username: 'doctor2', status: 'requested', tests: ['GE', 'NFS'], note: 'Fièvre à 39 °C depuis deux jours.' },
  { daysAgo: 0, time: '10:05', position: 5, username: 'docdesk', status: 'collected', tests: ['GSRH'] },
  { daysAgo: 0, time: '10:20', position: 1, username: 'doctor', status: 'cancelled', tests: ['TSH'], note: 'Doublon de la demande de la semaine dernière.' },
  // Yesterday and the day before: collected, in progress.
  { daysAgo: 1, time: '11:00', position: 11, username: 'doctor', status: 'collected', tests: ['CHOL', 'HDL', 'TG'] },
  { daysAgo: 1, time: '14:30', position: 7, username: 'doctor', status: 'in_progress', tests: ['NFS', 'VS', 'CRP'], values: { VS: '34' } },
  { daysAgo: 1, time: '15:10', position: 14, username: 'doctor2', status: 'in_progress', tests: ['TDR', 'HB'] },
  { daysAgo: 2, time: '09:30', position: 2, username: 'docdesk', status: 'in_progress', tests: ['ASAT', 'ALAT', 'BILI', 'ALB'], values: { ASAT: '58' } },
  { daysAgo: 2, time: '10:45', position: 6, username: 'admindoc', status: 'requested', tests: ['FER', 'HB'] },
  // Completed, waiting for the prescriber's validation.
  { daysAgo: 2, time: '16:00', position: 18, username: 'doctor', status: 'completed', tests: ['GLY', 'HBA1C'], values: { GLY: '1,45', HBA1C: '7.9' }, comments: { GLY: 'Contrôle conseillé.' } },
  { daysAgo: 3, time: '08:20', position: 21, username: 'doctor', status: 'completed', tests: ['NA', 'K', 'CREA', 'UREE'] },
  { daysAgo: 3, time: '12:00', position: 19, username: 'doctor2', status: 'completed', tests: ['NFS', 'GE'], values: { GE: 'Positive (P. falciparum, 2 croix)' } },
  { daysAgo: 4, time: '09:00', position: 13, username: 'docdesk', status: 'completed', tests: ['ECBU', 'PROTU'], values: { PROTU: '0.32' } },
  // Validated, and billed.
  { daysAgo: 4, time: '15:30', position: 7, username: 'doctor', status: 'validated', tests: ['GLY', 'CHOL', 'TG', 'CREA'], values: { CHOL: '2.35' }, comments: { CHOL: 'Régime conseillé.' }, note: 'Bilan annuel.' },
  { daysAgo: 5, time: '10:00', position: 14, username: 'doctor', status: 'validated', tests: ['HB', 'FER'], values: { HB: '9.8', FER: '18' }, attachment: 'HB' },
  { daysAgo: 6, time: '11:15', position: 14, username: 'doctor', status: 'validated', tests: ['K', 'NA'], values: { K: '5.8' }, correction: { code: 'K', first: '8.5', reason: 'Chiffres inversés à la saisie ; valeur relue sur l’automate.' } },
  { daysAgo: 7, time: '09:40', position: 14, username: 'doctor2', status: 'validated', tests: ['HB', 'TDR'] },
  { daysAgo: 8, time: '14:20', position: 8, username: 'ygaye', status: 'validated', tests: ['TSH', 'VITD'], values: { VITD: '18' } },
  { daysAgo: 9, time: '10:30', position: 17, username: 'mdiouf', status: 'validated', tests: ['CHOL', 'HDL', 'TG', 'CRP'] },
  { daysAgo: 10, time: '08:50', position: 17, username: 'docdesk', status: 'validated', tests: ['HIV', 'AGHBS', 'GSRH'] },
  { daysAgo: 11, time: '16:10', position: 24, username: 'admindoc', status: 'validated', tests: ['PSA'], values: { PSA: '6.3' } },
  { daysAgo: 12, time: '09:05', position: 26, username: 'docdesk', status: 'validated', tests: ['GE', 'NFS', 'CRP'], values: { CRP: '48' } },
  // The portal patient's: a lower bound alone (HDL), an attached scan.
  { daysAgo: 13, time: '11:45', position: 7, username: 'doctor', status: 'validated', tests: ['BILI', 'ALB', 'HDL'], values: { BILI: '0', HDL: '0.35' }, attachment: 'ALB' },
  { daysAgo: 14, time: '15:00', position: 31, username: 'admindoc', status: 'validated', tests: ['CA', 'VITD'] },
  { daysAgo: 15, time: '10:10', position: 24, username: 'docdesk', status: 'validated', tests: ['HB', 'GB', 'PLQ'], values: { PLQ: '110' } },
  { daysAgo: 17, time: '09:20', position: 26, username: 'admindoc', status: 'validated', tests: ['GLY'] },
  { daysAgo: 18, time: '14:40', position: 34, username: 'docdesk', status: 'validated', tests: ['ECBU'], values: { ECBU: 'E. coli > 10⁵ UFC/mL' } },
  { daysAgo: 20, time: '08:30', position: 14, username: 'doctor', status: 'validated', tests: ['HBA1C', 'CREA'] },
  { daysAgo: 22, time: '10:50', position: 36, username: 'admindoc', status: 'validated', tests: ['TSH'], values: { TSH: '6.1' } },
  { daysAgo: 24, time: '11:30', position: 8, username: 'docdesk', status: 'validated', tests: ['NFS', 'VS'] },
  { daysAgo: 26, time: '09:10', position: 7, username: 'doctor', status: 'validated', tests: ['NFS', 'GE'] },
  { daysAgo: 28, time: '16:30', position: 17, username: 'docdesk', status: 'validated', tests: ['ASAT', 'ALAT'], values: { ALAT: '63' } },
  { daysAgo: 30, time: '10:00', position: 34, username: 'admindoc', status: 'validated', tests: ['K', 'NA', 'CA'] },
  { daysAgo: 33, time: '09:45', position: 24, username: 'docdesk', status: 'validated', tests: ['CHOL', 'TG'] },
  { daysAgo: 36, time: '14:15', position: 36, username: 'admindoc', status: 'validated', tests: ['GLY', 'UREE'] },
  // Older cancelled and stalled ones.
  { daysAgo: 19, time: '13:00', position: 25, username: 'doctor', status: 'cancelled', tests: ['PSA'] },
  { daysAgo: 27, time: '09:00', position: 37, username: 'docdesk', status: 'cancelled', tests: ['WIDAL'] },
  { daysAgo: 31, time: '11:20', position: 19, username: 'doctor2', status: 'cancelled', tests: ['TPHA'] },
  { daysAgo: 35, time: '15:45', position: 31, username: 'docdesk', status: 'validated', tests: ['GLY'], values: { GLY: '0.68' } },
];

/** The demo patients with invoices of their own (by position), whose drafts and numbers other data rely on; and how many demo patients there are. */
const INVOICED = new Set([0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 15]);
const DEMO_PATIENT_COUNT = 38;

/** Lines a benchmark's draft gathers before it is issued. */
const GENERATED_LINES_PER_INVOICE = 8;

const STATUS_ORDER: LabOrderStatus[] = ['requested', 'collected', 'in_progress', 'completed', 'validated'];

/** A small PDF, drawn by hand: the attached scan of the demo data. */
function demoAttachment(): Buffer {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    null,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const content = 'BT /F1 18 Tf 72 760 Td (Compte rendu de l\'automate - hemogramme) Tj ET';
  objects[3] = `<< /Length ${content.length} >>\nstream\n${content}\nendstream`;
  let text = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, index) => {
    offsets.push(text.length);
    text += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(text, 'latin1');
}

export interface LaboratorySeedOptions {
  today: string;
  /** The clinic clock's instant: today's orders were all made before it. */
  now: Date;
  /** At least this many orders: the demo ones, then generated ones (benchmarks). */
  count?: number;
  /** Generated orders for one patient besides (the portal's benchmark): his or her id and how many. */
  patientOrders?: { patient: number; count: number };
}

/**
 * `patients`: the ids of the patients, demo ones first; `invoices`: the data
 * validated orders are billed into, after its own invoices were made.
 */
export function seedLaboratory(
  clinic: Clinic,
  accounts: Map<number, Account>,
  patients: Map<number, Patient>,
  invoices: InvoiceData,
  options: LaboratorySeedOptions,
): LaboratoryData {
  const data = emptyLaboratoryData();
  const byCode = new Map<string, LabTest>();
  DEMO_TESTS.forEach(([code, name, price, unit, min, max, active], index) => {
    const test: LabTest = {
      id: index + 1,
      clinic: clinic.id,
      code,
      name,
      price: price * 100,
      unit,
      reference_min: min === null ? null : Math.round(min * 100),
      reference_max: max === null ? null : Math.round(max * 100),
      is_active: active !== false,
      created_at: clinicInstant('2025-12-01', '09:00').toISOString(),
    };
    data.labTests.set(test.id, test);
    byCode.set(code, test);
  });

  const ids = [...patients.keys()];
  const technician = accountByUsername(accounts, 'labtech').id;
  const doctorOf = (username: string) => accountByUsername(accounts, username);

  let todays = 0;
  /** `generated`: a benchmark's order, whose patient's draft is issued once it holds a few lines, as the accountant would. */
  const addOrder = (plan: DemoOrder, patient: number, generated = false) => {
    const doctor = doctorOf(plan.username);
    const day = addDays(options.today, -plan.daysAgo);
    // Today's orders are laid in the hours before the clock, whatever its time of day.
    const start = plan.daysAgo === 0 ? options.now.getTime() - (180 - 20 * todays++) * 60_000 : clinicInstant(day, plan.time).getTime();
    const at = (minutes: number) => new Date(start + minutes * 60_000).toISOString();
    const reached = (status: LabOrderStatus) => plan.status !== 'cancelled' && STATUS_ORDER.indexOf(plan.status) >= STATUS_ORDER.indexOf(status);
    const order: LabOrder = {
      id: data.labOrders.size + 1,
      clinic: clinic.id,
      number: nextLabOrderNumber(data, clinic.id, day),
      patient,
      doctor: doctor.doctor_id!,
      consultation: null,
      clinical_note: plan.note ?? '',
      status: plan.status,
      created_at: at(0),
      collected_at: reached('collected') ? at(25) : null,
      completed_at: reached('completed') ? at(180) : null,
      validated_at: reached('validated') ? at(300) : null,
      validated_by: reached('validated') ? doctor.id : null,
      cancelled_at: plan.status === 'cancelled' ? at(40) : null,
      invoice: null,
      items: [],
    };
    order.items = plan.tests.map((code, index) => {
      const test = byCode.get(code);
      if (!test) throw new Error(`no demo lab test "${code}"`);
      // In progress: the first half of the results entered so far.
      const entered = reached('completed') || (plan.status === 'in_progress' && index < Math.ceil(plan.tests.length / 2));
      const value = plan.values?.[code] ?? NORMAL_VALUES[code] ?? '';
      const result = (text: string, minutes: number, reason = ''): LabResult => ({
        value: text,
        comment: plan.comments?.[code] ?? '',
        is_abnormal: isOutOfRange(text, test.reference_min, test.reference_max),
        entered_by: technician,
        entered_at: at(minutes),
        correction_reason: reason,
        attachment: plan.attachment === code ? { name: `compte-rendu-${code.toLowerCase()}.pdf`, bytes: demoAttachment() } : null,
      });
      const item = { ...newOrderItem(data, test), result: entered ? result(value, 120) : null };
      if (plan.correction?.code === code) {
        const first = result(plan.correction.first, 120);
        data.lastLabHistoryId += 1;
        item.history.push({
          id: data.lastLabHistoryId,
          value: first.value,
          comment: first.comment,
          entered_by: technician,
          entered_at: first.entered_at,
          superseded_at: at(24 * 60),
          reason: plan.correction.reason,
          superseded_by: technician,
        });
        item.result = result(value, 24 * 60, plan.correction.reason);
      }
      return item;
    });
    if (order.status === 'validated') {
      const invoice = addLinesToDraft(invoices, {
        clinic,
        patient,
        doctor: order.doctor,
        day,
        lines: order.items.map((item) => ({
          kind: 'lab_test',
          description: `${item.test_name} (${item.test_code}) — ${order.number}`,
          quantity: 1,
          unit_price: item.price,
        })),
      });
      order.invoice = invoice.id;
      if (generated && invoice.lines.length >= GENERATED_LINES_PER_INVOICE) issueInvoice(invoices, invoice, day);
    }
    data.labOrders.set(order.id, order);
  };

  // Laid oldest first, so that the numbers follow the dates.
  const demo = [...DEMO_ORDERS].sort((a, b) => b.daysAgo - a.daysAgo || a.time.localeCompare(b.time));
  for (const plan of demo) addOrder(plan, ids[plan.position]!);

  // Generated ones go to patients past the demo list when there are some, so the demo accounts stay readable.
  const wanted = options.count ?? 0;
  if (data.labOrders.size < wanted) {
    const next = random(20260417);
    const pool = ids.length > DEMO_PATIENT_COUNT ? ids.slice(DEMO_PATIENT_COUNT) : ids.filter((_, position) => !INVOICED.has(position));
    const doctors = ['doctor', 'doctor2', 'docdesk', 'mdiouf', 'ygaye', 'admindoc'];
    const codes = DEMO_TESTS.filter((test) => test[6] !== false).map((test) => test[0]);
    const statuses: LabOrderStatus[] = ['validated', 'validated', 'validated', 'validated', 'completed', 'in_progress', 'collected', 'requested', 'cancelled'];
    const total = wanted - data.labOrders.size;
    for (let n = 0; data.labOrders.size < wanted; n += 1) {
      const tests = [...new Set(Array.from({ length: 1 + Math.floor(next() * 4) }, () => pick(next, codes)))];
      addOrder(
        {
          // Spread over the year before today, the latest yesterday: today's are the demo ones, laid before the clock.
          daysAgo: Math.max(1, Math.floor(((total - n) * 365) / total)),
          time: `${String(8 + Math.floor(next() * 9)).padStart(2, '0')}:${String(Math.floor(next() * 60)).padStart(2, '0')}`,
          position: 0,
          username: pick(next, doctors),
          status: pick(next, statuses),
          tests,
        },
        pick(next, pool),
        true,
      );
    }
  }
  const own = options.patientOrders;
  if (own !== undefined && own.count > 0) {
    const next = random(20261213);
    const codes = DEMO_TESTS.filter((test) => test[6] !== false).map((test) => test[0]);
    const statuses: LabOrderStatus[] = ['validated', 'validated', 'validated', 'validated', 'validated', 'completed', 'in_progress', 'cancelled'];
    for (let n = 0; n < own.count; n += 1) {
      const tests = [...new Set(Array.from({ length: 1 + Math.floor(next() * 5) }, () => pick(next, codes)))];
      // Some values out of range, so abnormal marks show across the pages.
      const values = Object.fromEntries(tests.filter(() => next() < 0.2).map((code) => [code, '999']));
      addOrder(
        {
          daysAgo: Math.max(1, Math.floor(((own.count - n) * 730) / own.count)),
          time: `${String(8 + Math.floor(next() * 9)).padStart(2, '0')}:${String(Math.floor(next() * 60)).padStart(2, '0')}`,
          position: 0,
          username: pick(next, ['doctor', 'doctor2', 'docdesk', 'mdiouf']),
          status: pick(next, statuses),
          tests,
          values,
        },
        own.patient,
        true,
      );
    }
  }
  return data;
}
