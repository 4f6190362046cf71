/**
 * The demo patients' invoices and payments, behind their account statements.
 * Awa Diop's account holds one invoice in each state. Invoices are issued
 * and cancelled through the same steps as the API's, so the pharmacy's
 * stock, the numbers and the balances agree with what the API would have
 * made; a few are dated on the clinic's day of each start, and a benchmark
 * may ask for thousands more.
 */
import { cancelWithStock, issueWithStock } from './invoice-stock.ts';
import { createDraft, emptyInvoiceData, type LineInput } from './invoices.ts';
import type { Clinic } from '../model/accounts.ts';
import type { Invoice, InvoiceData, LineKind, PaymentMethod, PaymentStatus, SaleUnit } from '../model/billing.ts';
import { clinicVatRate } from '../model/money.ts';
import type { Medication, MedicationData } from '../model/pharmacy.ts';
import { addDays } from '../shared/clinic-clock.ts';

type DemoLine =
  | [kind: Exclude<LineKind, 'medication'>, description: string, quantity: number, unit_price: number]
  /** Described and priced as the invoice form does from the catalogue. */
  | [kind: 'medication', name: string, sale_unit: SaleUnit, quantity: number];

type DemoPayment = [date: string, amount: number, method: PaymentMethod, status?: PaymentStatus];

type DemoInvoice = [
  patient: number,
  issue_date: string,
  stage: 'draft' | 'issued' | 'cancelled',
  doctor: number | null,
  lines: DemoLine[],
  payments: DemoPayment[],
];

const CONSULTATION: DemoLine = ['service', 'Consultation de médecine générale', 1, 15000];
const NIGHTS = (nights: number): DemoLine => ['hospital_nights', 'Hospitalisation — nuitées', nights, 15000];
const BLOOD_COUNT: DemoLine = ['lab_test', 'Numération formule sanguine (NFS)', 1, 8500];
const FASTING_GLUCOSE: DemoLine = ['lab_test', 'Glycémie à jeun', 1, 3800];

// Patients by position in the demo list; amounts in XOF, VAT included.
// Issued invoices are paid, partly paid or unpaid according to their validated payments.
const DEMO_INVOICES: DemoInvoice[] = [
  [0, '2026-01-14', 'issued', null, [CONSULTATION], [['2026-01-14', 15000, 'cash']]],
  [0, '2026-03-02', 'issued', 1, [['service', 'Consultation de cardiologie', 1, 25000], ['service', 'Électrocardiogramme (ECG)', 1, 17500]],
    [['2026-03-02', 20000, 'mobile_money'], ['2026-03-20', 22500, 'cash']]],
  [0, '2026-06-18', 'issued', 1, [BLOOD_COUNT, FASTING_GLUCOSE, NIGHTS(5)], [['2026-06-18', 50000, 'card']]],
  // Sold from the pharmacy: 2 boxes of 20 and 10 tablets of one medication take 50 tablets out of stock.
  [0, '2026-09-05', 'issued', 1, [
    ['service', 'Consultation de suivi', 1, 10000],
    ['service', 'Pansement', 2, 5000],
    ['medication', 'Paracétamol 500 mg', 'pack', 2],
    ['medication', 'Paracétamol 500 mg', 'unit', 10],
    ['medication', 'Ibuprofène 400 mg', 'unit', 2],
    ['medication', 'Metformine 850 mg', 'pack', 1],
    ['medication', 'Sels de réhydratation orale (SRO)', 'unit', 1],
    ['medication', 'Diclofénac 75 mg injectable', 'pack', 1],
  ], []],
  [0, '2026-10-22', 'cancelled', null, [['service', 'Radiographie thoracique', 1, 12000]], []],
  [0, '2026-11-30', 'draft', null, [['service', 'Échographie abdominale', 1, 18000]], []],
  [1, '2026-02-10', 'issued', 1, [['service', 'Consultation spécialisée', 1, 30000]], [['2026-02-10', 30000, 'mobile_money']]],
  [1, '2026-07-01', 'issued', 1, [NIGHTS(4), ['lab_test', 'Ionogramme sanguin', 1, 4000]],
    [['2026-07-03', 14000, 'cash'], ['2026-07-15', 10000, 'cash', 'refunded']]],
  [3, '2026-04-21', 'issued', 1, [NIGHTS(7), ['service', 'Kinésithérapie (séance)', 1, 15000]], []],
  [5, '2026-05-05', 'issued', null, [CONSULTATION], [['2026-05-05', 15000, 'card']]],
  [7, '2026-08-12', 'issued', 1, [['service', 'Consultation de cardiologie', 1, 25000], ['lab_test', 'Bilan lipidique', 1, 20000]],
    [['2026-08-12', 45000, 'mobile_money']]],
  [7, '2026-11-02', 'issued', null, [FASTING_GLUCOSE, ['lab_test', 'Créatininémie', 1, 5700]], [['2026-11-03', 9500, 'mobile_money', 'pending']]],
  [11, '2026-03-28', 'issued', 1, [NIGHTS(12), ['service', 'Échographie abdominale', 1, 18000], BLOOD_COUNT, ['lab_test', 'Protéine C réactive (CRP)', 1, 3500]],
    [['2026-03-28', 100000, 'card'], ['2026-04-28', 60000, 'mobile_money']]],
  [15, '2026-10-09', 'issued', null, [['service', 'Consultation de gynécologie', 1, 22000]], [['2026-10-09', 22000, 'cash']]],
];

/**
 * Laid on the clinic's day of each start (`day` is that day), for patients
 * other than Awa Diop, whose statement stays as it is: the day's till has
 * cash, mobile money (one payment still pending) and a card payment.
 */
function todaysInvoices(): DemoInvoice[] {
  return [
    [2, 'today', 'issued', 1, [CONSULTATION, ['medication', 'Amoxicilline 500 mg', 'pack', 1]], [['today', 15650, 'cash']]],
    [4, 'today', 'issued', null, [['service', 'Consultation de pédiatrie', 1, 20000], ['medication', 'Sels de réhydratation orale (SRO)', 'unit', 4]],
      [['today', 10000, 'mobile_money'], ['today', 5000, 'mobile_money', 'pending']]],
    [6, 'today', 'issued', 1, [['service', 'Échographie obstétricale', 1, 25000], ['medication', 'Fer + acide folique', 'pack', 2]], [['today', 8000, 'card']]],
    [9, 'today', 'issued', null, [CONSULTATION, ['medication', 'Paracétamol 500 mg', 'pack', 1]], []],
    [10, 'today', 'draft', 1, [['service', 'Consultation de suivi', 1, 10000], ['medication', 'Metformine 850 mg', 'pack', 3]], []],
  ];
}

/** Services a generated invoice bills, XOF. */
const GENERATED_SERVICES: [description: string, price: number][] = [
  ['Consultation de médecine générale', 15000],
  ['Consultation de suivi', 10000],
  ['Consultation spécialisée', 30000],
  ['Pansement', 5000],
  ['Électrocardiogramme (ECG)', 17500],
  ['Numération formule sanguine (NFS)', 8500],
  ['Échographie abdominale', 18000],
];
const GENERATED_METHODS: PaymentMethod[] = ['cash', 'mobile_money', 'card'];

function demoLine(line: DemoLine, medications: Iterable<Medication>): LineInput {
  if (line[0] !== 'medication') {
    const [kind, description, quantity, price] = line;
    return { kind, description, quantity, unit_price: price * 100 };
  }
  const [, name, sale_unit, quantity] = line;
  const medication = [...medications].find((candidate) => candidate.name === name);
  if (!medication) throw new Error(`no demo medication "${name}"`);
  const byPack = sale_unit === 'pack';
  return {
    kind: 'medication',
    description: byPack
      ? `${medication.name} — ${medication.pack_unit} de ${medication.units_per_pack} ${medication.unit}`
      : `${medication.name} (${medication.unit})`,
    quantity,
    unit_price: Math.round(Number(byPack ? medication.pack_price : medication.unit_price) * 100),
    medication: medication.id,
    sale_unit,
    units_per_pack: medication.units_per_pack,
  };
}

function addPayment(data: InvoiceData, invoice: Invoice, [date, amount, method, status]: DemoPayment): void {
  const id = data.payments.size + 1;
  data.payments.set(id, {
    id,
    clinic: invoice.clinic,
    invoice: invoice.id,
    amount: amount * 100,
    currency: invoice.currency,
    method,
    status: status ?? 'validated',
    date,
  });
}

export interface InvoiceSeedOptions {
  /** The clinic's day at the start: today's invoices and payments are dated so. */
  today: string;
  /** At least this many invoices: the demo ones, then generated ones (benchmarks). */
  count?: number;
}

/**
 * `patients`: the ids of the patients, demo ones first, in the order they
 * were registered. The medication data are those the invoices sell from:
 * their stock falls as the invoices are issued.
 */
export function seedInvoices(clinic: Clinic, patients: number[], medications: MedicationData, options: InvoiceSeedOptions): InvoiceData {
  const data = { ...emptyInvoiceData(), ...medications };
  const vatRate = clinicVatRate(clinic);
  const onDay = (day: string) => (day === 'today' ? options.today : day);
  for (const [position, issue_date, stage, doctor, lines, paid] of [...DEMO_INVOICES, ...todaysInvoices()]) {
    const day = onDay(issue_date);
    const invoice = createDraft(data, {
      clinic,
      patient: patients[position]!,
      doctor,
      issue_date: day,
      lines: lines.map((line) => demoLine(line, data.medications.values())),
    });
    if (stage !== 'draft' && issueWithStock(data, invoice, vatRate, day) !== null) throw new Error(`demo invoice ${invoice.id} cannot be issued`);
    if (stage === 'cancelled') cancelWithStock(data, invoice);
    for (const payment of paid) addPayment(data, invoice, [onDay(payment[0]), ...payment.slice(1)] as DemoPayment);
  }

  // Services only, so that thousands of invoices leave the pharmacy's stock as it is.
  const wanted = options.count ?? 0;
  for (let n = 0; data.invoices.size < wanted; n += 1) {
    const [description, price] = GENERATED_SERVICES[n % GENERATED_SERVICES.length]!;
    const quantity = 1 + (n % 3);
    // Spread over the two years before today, the latest last, as they would have been billed.
    const day = addDays(options.today, -Math.floor(((wanted - data.invoices.size) * 730) / wanted));
    const invoice = createDraft(data, {
      clinic,
      patient: patients[(n * 7) % patients.length]!,
      doctor: n % 4 === 0 ? null : 1 + (n % 3),
      issue_date: day,
      lines: [{ kind: 'service', description, quantity, unit_price: price * 100 }],
    });
    // One in twenty stays a draft, one in fifty is cancelled; of the rest most are paid, some in part.
    if (n % 20 === 19) continue;
    issueWithStock(data, invoice, vatRate, day);
    if (n % 50 === 7) {
      cancelWithStock(data, invoice);
      continue;
    }
    const method = GENERATED_METHODS[n % GENERATED_METHODS.length]!;
    if (n % 5 === 3) continue;
    const amount = n % 7 === 2 ? price * quantity / 2 : price * quantity;
    addPayment(data, invoice, [day, amount, method]);
  }
  return { invoices: data.invoices, payments: data.payments, invoiceNumbers: data.invoiceNumbers, lastInvoiceLineId: data.lastInvoiceLineId };
}
