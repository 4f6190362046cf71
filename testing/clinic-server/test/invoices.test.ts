import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';
import {
  addLinesToDraft,
  createDraft,
  emptyInvoiceData,
  invoiceRecord,
  issueInvoice,
  type LineInput,
} from '../src/billing/invoices.ts';
import type { Clinic } from '../src/model/accounts.ts';
import type { Invoice, InvoiceData, Payment } from '../src/model/billing.ts';
import { moneyText, parseMoney, parseRate } from '../src/model/money.ts';
import type { SeedData } from '../src/model/store.ts';
import { seed } from '../src/seed.ts';
import { pinClinicClock, resetClinicClock } from '../src/shared/clinic-clock.ts';

const CLINIC = { id: 1, currency: 'XOF', vat_enabled: true, vat_rate: '0.1800' } satisfies Partial<Clinic>;
const PATIENT = { first_name: 'Awa', last_name: 'Diop', patient_number: 'PAT-2025-00001' };

const service = (unit_price: number, quantity = 1, description = 'Consultation'): LineInput => ({ kind: 'service', description, quantity, unit_price });

describe('amounts', () => {
  const parsed: [input: unknown, hundredths: number | null][] = [
    ['1180', 118000],
    ['1180.00', 118000],
    [' 12.5 ', 1250],
    ['0.1', 10],
    [0.1, 10],
    [19.99, 1999],
    [1.23, 123],
    [1180, 118000],
    ['-3.20', -320],
    // Fifteen digits, as the client's number fields take them: past 2^53 hundredths, yet read as written.
    [123456789012345, 12345678901234500],
    ['123456789012345', 12345678901234500],
    [999999999999999, 99999999999999900],
    [1234567890123.45, 123456789012345],
    ['12.345', null],
    [1.234, null],
    // Twenty digits do not read back as sent, and 1e-7 is seven decimals.
    ['12345678901234567890', null],
    [1e21, null],
    [1e-7, null],
    ['1e3', null],
    ['12,50', null],
    ['', null],
    [Number.NaN, null],
    [null, null],
  ];
  for (const [input, hundredths] of parsed) {
    it(`reads ${JSON.stringify(input)} as ${hundredths} hundredths`, () => assert.equal(parseMoney(input), hundredths));
  }

  it('reads rates in ten-thousandths', () => {
    assert.deepEqual(
      ['0.18', '0.1800', '0.055', '0', 'x', '0.12345', 0.1234, 0.0001, 0.12345, 5e-7].map(parseRate),
      [1800, 1800, 550, 0, null, null, 1234, 1, null, null],
    );
  });

  const written: [hundredths: number, text: string][] = [
    [0, '0.00'],
    [-0, '0.00'],
    [5, '0.05'],
    [-5, '-0.05'],
    [18000, '180.00'],
    [123456, '1234.56'],
    [12345678901234500, '123456789012345.00'],
  ];
  for (const [hundredths, text] of written) {
    it(`writes ${Object.is(hundredths, -0) ? '-0' : hundredths} hundredths as "${text}"`, () => assert.equal(moneyText(hundredths), text));
  }
});

describe('invoice totals', () => {
  let data: InvoiceData;
  beforeEach(() => {
    data = emptyInvoiceData();
  });

  const draftOf = (lines: LineInput[], vat_rate = '0.1800') =>
    createDraft(data, { clinic: { ...CLINIC, vat_rate }, patient: 1, issue_date: '2026-05-04', lines });

  const cases: { name: string; lines: LineInput[]; rate?: string; total: string; vat: string; lineTotals?: string[] }[] = [
    { name: '1 × 1180 at 18 %', lines: [service(118000)], total: '1180.00', vat: '180.00' },
    { name: '2 × 5900 at 18 %', lines: [service(590000, 2)], total: '11800.00', vat: '1800.00' },
    { name: 'three lines of 0.10', lines: [service(10), service(10), service(10)], total: '0.30', vat: '0.05', lineTotals: ['0.10', '0.10', '0.10'] },
    { name: '3 × 0.10 at 0 %', lines: [service(10, 3)], rate: '0.0000', total: '0.30', vat: '0.00' },
    { name: '1 × 100 at 5.5 %', lines: [service(10000)], rate: '0.0550', total: '100.00', vat: '5.21' },
    { name: 'a half hundredth of VAT, rounded up', lines: [service(1)], rate: '1.0000', total: '0.01', vat: '0.01' },
    { name: 'a free line', lines: [service(0)], total: '0.00', vat: '0.00' },
  ];
  for (const { name, lines, rate, total, vat, lineTotals } of cases) {
    it(`${name}: total ${total}, VAT ${vat}`, () => {
      const record = invoiceRecord(data, draftOf(lines, rate), PATIENT);
      assert.equal(record.total_amount, total);
      assert.equal(record.vat_amount, vat);
      assert.equal(record.vat_rate, rate ?? '0.1800');
      if (lineTotals) assert.deepEqual(record.lines.map((line) => line.line_total), lineTotals);
    });
  }

  it('takes no VAT while the clinic has it off, whatever its rate', () => {
    const invoice = createDraft(data, { clinic: { ...CLINIC, vat_enabled: false }, patient: 1, issue_date: '2026-05-04', lines: [service(118000)] });
    const record = invoiceRecord(data, invoice, PATIENT);
    assert.equal(record.vat_rate, '0.0000');
    assert.equal(record.vat_amount, '0.00');
  });

  it('counts medication lines in packs or in base units for the stock', () => {
    const invoice = draftOf([
      { kind: 'medication', description: 'Amoxicilline 500 mg — boîte de 12', quantity: 2, unit_price: 450000, medication: 7, sale_unit: 'pack', units_per_pack: 12 },
      { kind: 'medication', description: 'Paracétamol 500 mg (comprimé)', quantity: 10, unit_price: 10000, medication: 9, sale_unit: 'unit', units_per_pack: 20 },
      service(1500000),
    ]);
    const record = invoiceRecord(data, invoice, PATIENT);
    assert.deepEqual(
      record.lines.map(({ medication, sale_unit, quantity, unit_price, line_total, stock_quantity }) => [medication, sale_unit, quantity, unit_price, line_total, stock_quantity]),
      [
        [7, 'pack', 2, '4500.00', '9000.00', 24],
        [9, 'unit', 10, '100.00', '1000.00', 10],
        [null, 'unit', 1, '15000.00', '15000.00', 0],
      ],
    );
    assert.equal(record.total_amount, '25000.00');
  });

  const badLines: [string, LineInput][] = [
    ['no description', service(100, 1, '  ')],
    ['a quantity of 0', service(100, 0)],
    ['a fractional quantity', service(100, 1.5)],
    ['a negative price', service(-1)],
    ['a price in fractions of hundredths', service(10.5)],
    ['a pack of no unit', { kind: 'medication', description: 'Sirop', quantity: 1, unit_price: 100, medication: 1, sale_unit: 'pack', units_per_pack: 0 }],
  ];
  for (const [name, line] of badLines) {
    it(`refuses a line with ${name} and makes no invoice`, () => {
      assert.throws(() => draftOf([service(100), line]), RangeError);
      assert.equal(data.invoices.size, 0);
    });
  }
});

describe('balance and status', () => {
  let data: InvoiceData;
  let invoice: Invoice;
  beforeEach(() => {
    data = emptyInvoiceData();
    // 0.30 in three lines of 0.10: floating-point sums would leave 0.30000000000000004.
    invoice = createDraft(data, { clinic: CLINIC, patient: 1, issue_date: '2026-05-04', lines: [service(10), service(10), service(10)] });
    issueInvoice(data, invoice, '2026-05-04');
  });
  const pay = (amount: number, status: Payment['status'] = 'validated') => {
    const id = data.payments.size + 1;
    data.payments.set(id, { id, clinic: 1, invoice: invoice.id, amount, currency: 'XOF', method: 'cash', status, date: '2026-05-04' });
  };

  const cases: { name: string; payments: [number, Payment['status']?][]; cancel?: boolean; status: string; paid: string; balance: string }[] = [
    { name: 'nothing paid', payments: [], status: 'issued', paid: '0.00', balance: '0.30' },
    { name: 'part paid', payments: [[10]], status: 'pending_payment', paid: '0.10', balance: '0.20' },
    { name: '0.10 and 0.20 paid', payments: [[10], [20]], status: 'paid', paid: '0.30', balance: '0.00' },
    { name: 'more than the total paid', payments: [[10], [25]], status: 'paid', paid: '0.35', balance: '0.00' },
    { name: 'a refunded and a pending payment', payments: [[30, 'refunded'], [30, 'pending']], status: 'issued', paid: '0.00', balance: '0.30' },
    { name: 'all paid, then one payment refunded', payments: [[10], [20, 'refunded']], status: 'pending_payment', paid: '0.10', balance: '0.20' },
    { name: 'cancelled after a part payment', payments: [[10]], cancel: true, status: 'cancelled', paid: '0.10', balance: '0.00' },
  ];
  for (const { name, payments, cancel, status, paid, balance } of cases) {
    it(`${name}: ${status}, ${balance} due`, () => {
      for (const [amount, state] of payments) pay(amount, state);
      if (cancel) invoice.stage = 'cancelled';
      const record = invoiceRecord(data, invoice, PATIENT);
      assert.deepEqual([record.status, record.amount_paid, record.balance_due], [status, paid, balance]);
    });
  }

  it('keeps a draft a draft, whatever it holds', () => {
    const draft = createDraft(data, { clinic: CLINIC, patient: 1, issue_date: '2026-05-04', lines: [service(500)] });
    assert.deepEqual(
      [invoiceRecord(data, draft, PATIENT).status, invoiceRecord(data, draft, PATIENT).balance_due, draft.number],
      ['draft', '5.00', null],
    );
  });
});

describe('numbers and drafts', () => {
  let data: SeedData;
  let clinic: Clinic;
  beforeEach(() => {
    // Another year than the numbers below: the invoices seeded on the clinic's day take numbers of its year.
    pinClinicClock(new Date('2028-03-01T10:00:00Z'));
    data = seed('unused');
    clinic = data.clinics.get(1)!;
  });
  afterEach(() => resetClinicClock());
  const patientNamed = (last_name: string) => [...data.patients.values()].find((patient) => patient.last_name === last_name)!;
  const draftsOf = (patient: number) => [...data.invoices.values()].filter((invoice) => invoice.patient === patient && invoice.stage === 'draft');
  const labLine: LineInput = { kind: 'lab_test', description: 'Glycémie à jeun', quantity: 1, unit_price: 380000 };
  const nights: LineInput = { kind: 'hospital_nights', description: 'Hospitalisation — nuitées', quantity: 3, unit_price: 1500000 };

  it('issues a draft under the next number of the year, and never numbers it twice', () => {
    const draft = createDraft(data, { clinic, patient: 2, issue_date: '2026-12-01', lines: [labLine] });
    assert.equal(draft.number, null);
    assert.equal(issueInvoice(data, draft, '2026-12-01'), null);
    assert.equal(draft.number, 'FAC-2026-00014', 'after the thirteen numbered demo invoices');
    assert.equal(issueInvoice(data, draft, '2026-12-02'), 'not_draft');
    assert.equal(draft.number, 'FAC-2026-00014');
  });

  it('starts each year at 00001', () => {
    const draft = createDraft(data, { clinic, patient: 2, issue_date: '2027-01-02', lines: [labLine] });
    issueInvoice(data, draft, '2027-01-02');
    assert.equal(draft.number, 'FAC-2027-00001');
  });

  it('refuses to issue an invoice without lines', () => {
    const draft = createDraft(data, { clinic, patient: 2, issue_date: '2026-12-01', lines: [] });
    assert.equal(issueInvoice(data, draft, '2026-12-01'), 'no_lines');
    assert.deepEqual([draft.stage, draft.number], ['draft', null]);
  });

  it("adds server lines to the patient's draft, numbers it, and issuing keeps that number", () => {
    const awa = patientNamed('Diop');
    const [handMade] = draftsOf(awa.id);
    assert.equal(handMade!.number, null);

    const first = addLinesToDraft(data, { clinic, patient: awa.id, doctor: 1, lines: [labLine], day: '2026-12-05' });
    assert.equal(first, handMade);
    assert.equal(first.number, 'FAC-2026-00014');
    assert.equal(first.stage, 'draft');
    assert.equal(first.issue_date, '2026-11-30', 'the draft keeps its date');
    assert.equal(first.doctor, 1);

    const second = addLinesToDraft(data, { clinic, patient: awa.id, lines: [nights], day: '2026-12-09' });
    assert.equal(second, first);
    assert.equal(second.number, 'FAC-2026-00014');
    assert.deepEqual(second.lines.map((line) => line.kind), ['service', 'lab_test', 'hospital_nights']);
    assert.equal(invoiceRecord(data, second, awa).total_amount, '66800.00');

    assert.equal(issueInvoice(data, second, '2026-12-10'), null);
    assert.equal(second.number, 'FAC-2026-00014');

    const next = addLinesToDraft(data, { clinic, patient: awa.id, lines: [labLine], day: '2026-12-11' });
    assert.notEqual(next, second);
    assert.equal(next.number, 'FAC-2026-00015');
  });

  it('opens a numbered draft for a patient who has none, in the clinic currency and VAT', () => {
    const cheikh = patientNamed('Ndiaye');
    const before = data.invoices.size;
    assert.equal(draftsOf(cheikh.id).length, 0);
    const invoice = addLinesToDraft(data, { clinic: { ...clinic, vat_rate: '0.0550' }, patient: cheikh.id, doctor: 1, lines: [labLine, nights], day: '2026-12-05' });
    assert.equal(data.invoices.size, before + 1);
    const record = invoiceRecord(data, invoice, cheikh);
    assert.deepEqual(
      [record.number, record.status, record.issue_date, record.currency, record.vat_rate, record.doctor, record.patient_display],
      ['FAC-2026-00014', 'draft', '2026-12-05', 'XOF', '0.0550', 1, 'Cheikh Ndiaye (PAT-2025-00002)'],
    );
    assert.deepEqual(draftsOf(patientNamed('Diop').id).map((draft) => draft.lines.length), [1], "another patient's draft is untouched");
  });

  it("leaves another clinic's draft of the same patient id alone", () => {
    const elsewhere = createDraft(data, { clinic: { ...clinic, id: 2 }, patient: 2, issue_date: '2026-12-01', lines: [labLine] });
    const invoice = addLinesToDraft(data, { clinic, patient: 2, lines: [labLine], day: '2026-12-05' });
    assert.notEqual(invoice, elsewhere);
    assert.deepEqual([elsewhere.lines.length, elsewhere.number], [1, null]);
  });

  it('adds nothing when a line is refused', () => {
    const awa = patientNamed('Diop');
    const [draft] = draftsOf(awa.id);
    assert.throws(() => addLinesToDraft(data, { clinic, patient: awa.id, lines: [labLine, { ...nights, quantity: 0 }], day: '2026-12-05' }), RangeError);
    assert.deepEqual([draft!.lines.length, draft!.number], [1, null]);
  });
});

describe('demo invoices', () => {
  it("give Awa Diop's statement one invoice in each state, totals unchanged", () => {
    const data = seed('unused');
    const awa = [...data.patients.values()].find((patient) => patient.last_name === 'Diop')!;
    const rows = [...data.invoices.values()]
      .filter((invoice) => invoice.patient === awa.id)
      .map((invoice) => {
        const record = invoiceRecord(data, invoice, awa);
        return [record.number, record.status, record.total_amount, record.amount_paid, record.balance_due];
      });
    assert.deepEqual(rows, [
      ['FAC-2026-00001', 'paid', '15000.00', '15000.00', '0.00'],
      ['FAC-2026-00002', 'paid', '42500.00', '42500.00', '0.00'],
      ['FAC-2026-00003', 'pending_payment', '87300.00', '50000.00', '37300.00'],
      ['FAC-2026-00004', 'issued', '25000.00', '0.00', '25000.00'],
      ['FAC-2026-00005', 'cancelled', '12000.00', '0.00', '0.00'],
      [null, 'draft', '18000.00', '0.00', '18000.00'],
    ]);
  });
});
