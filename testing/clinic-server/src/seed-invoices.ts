/**
 * The demo patients' invoices and payments, behind their account statements.
 * Awa Diop's account holds one invoice in each state.
 */
import {
  createDraft,
  emptyInvoiceData,
  issueInvoice,
  type InvoiceData,
  type LineKind,
  type PaymentMethod,
  type PaymentStatus,
} from './invoices.ts';
import type { Clinic } from './seed.ts';

type DemoLine = [kind: Exclude<LineKind, 'medication'>, description: string, quantity: number, unit_price: number];

type DemoInvoice = [
  patient: number,
  issue_date: string,
  stage: 'draft' | 'issued' | 'cancelled',
  doctor: number | null,
  lines: DemoLine[],
  payments: [date: string, amount: number, method: PaymentMethod, status?: PaymentStatus][],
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
  [0, '2026-09-05', 'issued', 1, [['service', 'Consultation de suivi', 1, 10000], ['service', 'Pansement', 3, 5000]], []],
  [0, '2026-10-22', 'cancelled', null, [['service', 'Radiographie thoracique', 1, 12000]], []],
  [0, '2026-11-30', 'draft', null, [['service', 'Échographie abdominale', 1, 18000]], []],
  [1, '2026-02-10', 'issued', 1, [['service', 'Consultation spécialisée', 1, 30000]], [['2026-02-10', 30000, 'mobile_money']]],
  [1, '2026-07-01', 'issued', 1, [NIGHTS(4), ['lab_test', 'Ionogramme sanguin', 1, 4000]],
    [['2026-07-03', 14000, 'cash'], ['2026-07-15', 10000, 'cash', 'refunded']]],
  [3, '2026-04-21', 'issued', 1, [NIGHTS(7), ['service', 'Kinésithérapie (séance)', 1, 15000]], []],
  [5, '2026-05-05', 'issued', null, [CONSULTATION], [['2026-05-05', 15000, 'card']]],
  [7, '2026-08-12', 'issued', 1, [['service', 'Consultation de cardiologie', 1, 25000], ['lab_test', 'Bilan lipidique', 1, 20000]],
    [['2026-08-12', 45000, 'mobile_money']]],
  [7, '2026-11-02', 'issued', null, [FASTING_GLUCOSE, ['lab_test', 'Créatininémie', 1, 5700]], []],
  [11, '2026-03-28', 'issued', 1, [NIGHTS(12), ['service', 'Échographie abdominale', 1, 18000], BLOOD_COUNT, ['lab_test', 'Protéine C réactive (CRP)', 1, 3500]],
    [['2026-03-28', 100000, 'card'], ['2026-04-28', 60000, 'mobile_money']]],
  [15, '2026-10-09', 'issued', null, [['service', 'Consultation de gynécologie', 1, 22000]], [['2026-10-09', 22000, 'cash']]],
];

/** `patients`: the ids of the demo patients, in the order they were registered. */
export function seedInvoices(clinic: Clinic, patients: number[]): InvoiceData {
  const data = emptyInvoiceData();
  for (const [position, issue_date, stage, doctor, lines, paid] of DEMO_INVOICES) {
    const invoice = createDraft(data, {
      clinic,
      patient: patients[position]!,
      doctor,
      issue_date,
      lines: lines.map(([kind, description, quantity, price]) => ({ kind, description, quantity, unit_price: price * 100 })),
    });
    if (stage !== 'draft') issueInvoice(data, invoice, issue_date);
    if (stage === 'cancelled') invoice.stage = 'cancelled';
    for (const [date, amount, method, status] of paid) {
      const id = data.payments.size + 1;
      data.payments.set(id, {
        id,
        clinic: clinic.id,
        invoice: invoice.id,
        amount: amount * 100,
        currency: clinic.currency,
        method,
        status: status ?? 'validated',
        date,
      });
    }
  }
  return data;
}
