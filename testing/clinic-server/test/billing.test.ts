import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { LightMyRequestResponse } from 'fastify';
import type { Patient } from '../src/model/patients.ts';
import type { Medication } from '../src/model/pharmacy.ts';
import { clinicToday } from '../src/shared/clinic-clock.ts';
import { harness, standInForTests, succeeded } from './helpers.ts';
import { pdfText } from './pdf-text.ts';

const h = standInForTests();
const { call } = h;

function medication(name: string): Medication {
  const found = [...h.context.store.data.medications.values()].find((candidate) => candidate.name === name);
  if (!found) throw new Error(`no medication "${name}"`);
  return found;
}

function patient(last_name: string): Patient {
  const found = [...h.context.store.data.patients.values()].find((candidate) => candidate.last_name === last_name);
  if (!found) throw new Error(`no patient "${last_name}"`);
  return found;
}

async function stock(name: string): Promise<number> {
  return (await succeeded(call('admin', 'GET', `/pharmacy/medications/${medication(name).id}/`))).current_stock;
}

type Line = { description: string; quantity: unknown; unit_price: unknown; medication?: number | null; sale_unit?: 'pack' | 'unit' };

const service = (unit_price: unknown, quantity: unknown = 1): Line => ({ description: 'Consultation', quantity, unit_price, medication: null, sale_unit: 'unit' });
const sold = (name: string, sale_unit: 'pack' | 'unit', quantity: number): Line => {
  const found = medication(name);
  return { description: name, quantity, unit_price: sale_unit === 'pack' ? found.pack_price : found.unit_price, medication: found.id, sale_unit };
};

function body(lines: Line[], extra: Record<string, unknown> = {}) {
  return { patient: patient('Diop').id, doctor: null, issue_date: '2026-12-01', lines, ...extra };
}

async function draft(lines: Line[], user = 'accountant') {
  const response = await call(user, 'POST', '/billing/', body(lines));
  assert.equal(response.statusCode, 201, response.body);
  return response.json();
}

async function issued(lines: Line[]) {
  const invoice = await draft(lines);
  return succeeded(call('accountant', 'POST', `/billing/${invoice.id}/issue/`, {}));
}

const pay = (invoice: number, amount: unknown, user = 'accountant', date = '2026-12-02') =>
  call(user, 'POST', '/payments/', { invoice, amount, method: 'cash', date });

function refusal(response: LightMyRequestResponse, code: string, field: string | null) {
  assert.equal(response.statusCode, 400, response.body);
  const answer = response.json();
  assert.deepEqual([answer.code, answer.field], [code, field]);
  return answer.message as string;
}

describe('amounts', () => {
  const cases: { total: unknown; parts: unknown[] }[] = [
    { total: '0.30', parts: [0.1, 0.2] },
    { total: 8.2, parts: ['8.19', '0.01'] },
    { total: '1180', parts: [1000, '180.00'] },
    { total: 123456789012345, parts: [123456789012345] },
  ];
  for (const { total, parts } of cases) {
    it(`settles ${total} paid as ${parts.join(' + ')} exactly`, async () => {
      const invoice = await issued([service(total)]);
      for (const part of parts) assert.equal((await pay(invoice.id, part)).statusCode, 201);
      const after = await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`));
      assert.deepEqual([after.balance_due, after.status, after.amount_paid], ['0.00', 'paid', after.total_amount]);
    });
  }

  it('refuses more than two decimals, on the key that holds them', async () => {
    const invoice = await issued([service('10')]);
    refusal(await pay(invoice.id, 1.005), 'invalid_amount', 'amount');
    refusal(await pay(invoice.id, '1.005'), 'invalid_amount', 'amount');
    assert.match(refusal(await call('accountant', 'POST', '/billing/', body([service('1.005')])), 'line_price_invalid', 'lines'), /^Line 1/);
  });

  it('writes the VAT contained in the total, rounded half up, at the clinic rate fixed at issue', async () => {
    const invoice = await draft([service('1180'), service(10000)]);
    assert.deepEqual([invoice.total_amount, invoice.vat_amount, invoice.vat_rate], ['11180.00', '1705.42', '0.1800']);
    h.context.store.clinic(1)!.vat_enabled = false;
    const after = await succeeded(call('accountant', 'POST', `/billing/${invoice.id}/issue/`, {}));
    assert.deepEqual([after.vat_amount, after.vat_rate], ['0.00', '0.0000']);
    h.context.store.clinic(1)!.vat_enabled = true;
    assert.equal((await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`))).vat_rate, '0.0000');
  });
});

describe('issue and cancel', () => {
  it('takes the base units summed over the lines, numbers the invoice, and gives back the same after a split', async () => {
    const [paracetamol, ibuprofen] = [await stock('Paracétamol 500 mg'), await stock('Ibuprofène 400 mg')];
    const invoice = await issued([
      sold('Paracétamol 500 mg', 'pack', 2),
      sold('Paracétamol 500 mg', 'unit', 10),
      sold('Ibuprofène 400 mg', 'unit', 3),
    ]);
    assert.match(invoice.number, /^FAC-\d{4}-\d{5}$/);
    assert.deepEqual(invoice.lines.map((line: { stock_quantity: number }) => line.stock_quantity), [40, 10, 3]);
    assert.deepEqual([await stock('Paracétamol 500 mg'), await stock('Ibuprofène 400 mg')], [paracetamol - 50, ibuprofen - 3]);

    // Each box of ibuprofen becomes 10 tablets: the stock and what the invoice took are counted anew.
    await succeeded(
      call('admin', 'POST', `/pharmacy/medications/${medication('Ibuprofène 400 mg').id}/split-packs/`, {
        units_per_pack: 10,
        unit: 'comprimé',
        unit_price: '100',
        allow_unit_sale: true,
      }),
    );
    const cancelled = await succeeded(call('admin', 'POST', `/billing/${invoice.id}/cancel/`, {}));
    assert.deepEqual([cancelled.status, cancelled.balance_due, cancelled.number], ['cancelled', '0.00', invoice.number]);
    assert.deepEqual([await stock('Paracétamol 500 mg'), await stock('Ibuprofène 400 mg')], [paracetamol, ibuprofen * 10]);
  });

  it('takes from the batch that expires first, then the next, and gives each back its own', async () => {
    const paracetamol = medication('Paracétamol 500 mg');
    const batches = () =>
      [...h.context.store.data.batches.values()]
        .filter((batch) => batch.medication === paracetamol.id)
        .sort((a, b) => a.expiry_date.localeCompare(b.expiry_date))
        .map((batch) => batch.remaining);
    const before = batches();
    assert.deepEqual(before, [745, 800]);
    const invoice = await issued([sold('Paracétamol 500 mg', 'unit', 1400)]);
    assert.deepEqual(batches(), [0, 145]);
    assert.equal(paracetamol.low_stock_alerted, true, 'under its minimum of 200');
    await succeeded(call('admin', 'POST', `/billing/${invoice.id}/cancel/`, {}));
    assert.deepEqual(batches(), before);
    assert.equal(paracetamol.low_stock_alerted, false);
  });

  it('refuses a short issue whole, naming each short medication and what is missing', async () => {
    const amlodipine = await stock('Amlodipine 5 mg');
    const paracetamol = await stock('Paracétamol 500 mg');
    const invoice = await draft([
      sold('Amlodipine 5 mg', 'pack', amlodipine / 30),
      sold('Paracétamol 500 mg', 'pack', 1),
      sold('Amlodipine 5 mg', 'unit', 7),
    ]);
    for (const [language, expected] of [
      ['en', 'Not enough stock: Amlodipine 5 mg — missing: 7 comprimé.'],
      ['fr', 'Stock insuffisant : Amlodipine 5 mg — manque : 7 comprimé.'],
    ] as const) {
      const response = await call('accountant', 'POST', `/billing/${invoice.id}/issue/`, {}, language);
      assert.equal(refusal(response, 'insufficient_stock', null), expected);
    }
    const after = await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`));
    assert.deepEqual([after.status, after.number], ['draft', null]);
    assert.deepEqual([await stock('Amlodipine 5 mg'), await stock('Paracétamol 500 mg')], [amlodipine, paracetamol]);
  });

  it('numbers issues in sequence, never reusing the number of a cancelled invoice', async () => {
    const first = await issued([service('100')]);
    await succeeded(call('admin', 'POST', `/billing/${first.id}/cancel/`, {}));
    const second = await issued([service('100')]);
    const sequence = (number: string) => Number(number.slice(-5));
    assert.equal(sequence(second.number), sequence(first.number) + 1);
    assert.equal(second.number.slice(4, 8), first.number.slice(4, 8));
  });

  const refused: { label: string; act: (id: number) => Promise<LightMyRequestResponse>; code: string }[] = [
    { label: 'a second issue', act: (id) => call('accountant', 'POST', `/billing/${id}/issue/`, {}), code: 'invoice_not_draft' },
    { label: 'a cancel', act: (id) => call('admin', 'POST', `/billing/${id}/cancel/`, {}), code: 'invoice_locked' },
    { label: 'an edit', act: (id) => call('accountant', 'PUT', `/billing/${id}/`, body([service('100')])), code: 'invoice_locked' },
    { label: 'a payment', act: (id) => pay(id, '1'), code: 'payment_invoice_locked' },
  ];
  for (const { label, act, code } of refused) {
    it(`refuses ${label} on a paid invoice`, async () => {
      const invoice = await issued([service('100')]);
      await succeeded(pay(invoice.id, '100'));
      refusal(await act(invoice.id), code, null);
    });
  }
});

describe('changing an invoice', () => {
  it('swaps the stock of an issued invoice in one step, or not at all', async () => {
    const paracetamol = await stock('Paracétamol 500 mg');
    const invoice = await issued([sold('Paracétamol 500 mg', 'pack', 2)]);
    const changed = await succeeded(call('accountant', 'PUT', `/billing/${invoice.id}/`, body([sold('Paracétamol 500 mg', 'unit', 15), service('10')])));
    assert.deepEqual([changed.status, changed.number, changed.total_amount], ['issued', invoice.number, '385.00']);
    assert.equal(await stock('Paracétamol 500 mg'), paracetamol - 15);

    const tooMany = body([sold('Paracétamol 500 mg', 'unit', paracetamol + 1)]);
    refusal(await call('accountant', 'PUT', `/billing/${invoice.id}/`, tooMany), 'insufficient_stock', 'lines');
    assert.equal(await stock('Paracétamol 500 mg'), paracetamol - 15);
    assert.equal((await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`))).total_amount, '385.00');
  });

  it('refuses a total below what is paid, naming both', async () => {
    const invoice = await issued([service('500')]);
    await succeeded(pay(invoice.id, '300'));
    const message = refusal(await call('accountant', 'PUT', `/billing/${invoice.id}/`, body([service('200')])), 'total_below_paid', 'lines');
    assert.match(message.replace(/\u202f|\u00a0/g, ' '), /200.*300/);
    const kept = await succeeded(call('accountant', 'PUT', `/billing/${invoice.id}/`, body([service('300')])));
    assert.deepEqual([kept.status, kept.balance_due], ['paid', '0.00']);
  });

  const faults: { label: string; payload: () => unknown; code: string; field: string }[] = [
    { label: 'no patient', payload: () => body([service('1')], { patient: null }), code: 'required', field: 'patient' },
    { label: 'an unknown patient', payload: () => body([service('1')], { patient: 9999 }), code: 'unknown_patient', field: 'patient' },
    { label: 'an unknown doctor', payload: () => body([service('1')], { doctor: 99 }), code: 'unknown_doctor', field: 'doctor' },
    { label: 'a date that does not exist', payload: () => body([service('1')], { issue_date: '2026-02-30' }), code: 'invalid_date', field: 'issue_date' },
    { label: 'no lines', payload: () => body([]), code: 'lines_required', field: 'lines' },
    { label: 'a blank description', payload: () => body([{ ...service('1'), description: '  ' }]), code: 'line_description_required', field: 'lines' },
    { label: 'a quantity of 0', payload: () => body([service('1', 0)]), code: 'line_quantity_invalid', field: 'lines' },
    { label: 'a fractional quantity', payload: () => body([service('1', 1.5)]), code: 'line_quantity_invalid', field: 'lines' },
    { label: 'a negative price', payload: () => body([service('-1')]), code: 'line_price_invalid', field: 'lines' },
    { label: 'an unknown medication', payload: () => body([{ ...service('1'), medication: 9999 }]), code: 'line_unknown_medication', field: 'lines' },
    { label: 'an archived medication', payload: () => body([sold('Chloroquine 100 mg', 'pack', 1)]), code: 'line_medication_archived', field: 'lines' },
    { label: 'a loose medication sold by the pack', payload: () => body([sold('Ibuprofène 400 mg', 'pack', 1)]), code: 'line_not_packaged', field: 'lines' },
    { label: 'a unit of a medication sold by the box only', payload: () => body([sold('Amoxicilline 500 mg', 'unit', 1)]), code: 'line_no_unit_sale', field: 'lines' },
  ];
  for (const { label, payload, code, field } of faults) {
    it(`refuses ${label}`, async () => {
      refusal(await call('secretary', 'POST', '/billing/', payload()), code, field);
    });
  }

  it('keeps the quantity a text sent, read as a number', async () => {
    const invoice = await draft([service('100', '3')]);
    assert.deepEqual([invoice.lines[0].quantity, invoice.total_amount], [3, '300.00']);
  });
});

describe('payments and refunds', () => {
  it('refuses payments on drafts, not positive, or above the balance (naming it)', async () => {
    const open = await draft([service('100')]);
    refusal(await pay(open.id, '10'), 'payment_invoice_draft', null);
    const invoice = await issued([service('100')]);
    refusal(await pay(invoice.id, '0'), 'amount_not_positive', 'amount');
    refusal(await pay(invoice.id, '-5'), 'amount_not_positive', 'amount');
    await succeeded(pay(invoice.id, '40'));
    const message = refusal(await pay(invoice.id, '60.01'), 'amount_above_balance', 'amount');
    assert.match(message, /60/);
  });

  it('records a payment validated and a refund moves the invoice back', async () => {
    const invoice = await issued([service('100')]);
    const first = await succeeded(pay(invoice.id, 60));
    assert.deepEqual([first.status, first.amount, first.invoice_number], ['validated', '60.00', invoice.number]);
    await succeeded(pay(invoice.id, 40));
    assert.equal((await succeeded(call('admin', 'GET', `/billing/${invoice.id}/`))).status, 'paid');
    const refunded = await succeeded(call('admin', 'POST', `/payments/${first.id}/refund/`, {}));
    assert.equal(refunded.status, 'refunded');
    const after = await succeeded(call('admin', 'GET', `/billing/${invoice.id}/`));
    assert.deepEqual([after.status, after.amount_paid, after.balance_due], ['pending_payment', '40.00', '60.00']);
    refusal(await call('admin', 'POST', `/payments/${first.id}/refund/`, {}), 'refund_not_validated', null);
  });
});

describe('requests sent together', () => {
  it('issue one draft once: one success, stock taken once, one number used', async () => {
    const paracetamol = await stock('Paracétamol 500 mg');
    const invoice = await draft([sold('Paracétamol 500 mg', 'pack', 3)]);
    const answers = await Promise.all([1, 2, 3].map(() => call('accountant', 'POST', `/billing/${invoice.id}/issue/`, {})));
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [200, 400, 400]);
    assert.equal(await stock('Paracétamol 500 mg'), paracetamol - 60);
    const number = answers.find((answer) => answer.statusCode === 200)!.json().number;
    const next = await issued([service('1')]);
    assert.equal(Number(next.number.slice(-5)), Number(number.slice(-5)) + 1);
  });

  it('pay past the balance: only what fits is recorded', async () => {
    const invoice = await issued([service('1000')]);
    const answers = await Promise.all([1, 2, 3].map(() => pay(invoice.id, '400')));
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [201, 201, 400]);
    const after = await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`));
    assert.deepEqual([after.amount_paid, after.balance_due], ['800.00', '200.00']);
  });

  it('refund one payment once', async () => {
    const invoice = await issued([service('100')]);
    const payment = await succeeded(pay(invoice.id, '100'));
    const answers = await Promise.all([1, 2].map(() => call('admin', 'POST', `/payments/${payment.id}/refund/`, {})));
    assert.deepEqual(answers.map((answer) => answer.statusCode).sort(), [200, 400]);
    const after = await succeeded(call('accountant', 'GET', `/billing/${invoice.id}/`));
    assert.deepEqual([after.status, after.amount_paid], ['issued', '0.00']);
  });
});

describe('who may do what', () => {
  type Case = { user: string; method: 'GET' | 'POST' | 'PUT'; url: (ids: { draft: number; issued: number; payment: number }) => string; payload?: () => unknown; status: number };
  const cases: Case[] = [
    { user: 'secretary', method: 'POST', url: () => '/billing/', payload: () => body([service('1')]), status: 201 },
    { user: 'secretary', method: 'PUT', url: (ids) => `/billing/${ids.draft}/`, payload: () => body([service('1')]), status: 403 },
    { user: 'secretary', method: 'POST', url: (ids) => `/billing/${ids.draft}/issue/`, payload: () => ({}), status: 403 },
    { user: 'accountant', method: 'POST', url: (ids) => `/billing/${ids.draft}/issue/`, payload: () => ({}), status: 200 },
    { user: 'accountant', method: 'POST', url: (ids) => `/billing/${ids.issued}/cancel/`, payload: () => ({}), status: 403 },
    { user: 'doctor', method: 'POST', url: () => '/billing/', payload: () => body([service('1')]), status: 403 },
    { user: 'doctor', method: 'GET', url: (ids) => `/billing/${ids.issued}/`, status: 200 },
    { user: 'doctor2', method: 'GET', url: (ids) => `/billing/${ids.issued}/`, status: 404 },
    { user: 'pharmacist', method: 'GET', url: () => '/billing/', status: 403 },
    { user: 'nurse', method: 'GET', url: () => '/payments/', status: 403 },
    { user: 'secretary', method: 'POST', url: () => '/payments/', payload: () => ({ invoice: 0, amount: '1', method: 'cash', date: '2026-12-01' }), status: 403 },
    { user: 'accountant', method: 'POST', url: (ids) => `/payments/${ids.payment}/refund/`, payload: () => ({}), status: 403 },
    { user: 'doctor', method: 'GET', url: (ids) => `/payments/${ids.payment}/`, status: 200 },
    { user: 'doctor2', method: 'GET', url: (ids) => `/payments/${ids.payment}/pdf/`, status: 404 },
    { user: 'doctor', method: 'GET', url: () => '/payments/summary/', status: 403 },
    { user: 'secretary', method: 'GET', url: () => '/payments/summary/', status: 200 },
    { user: 'patient', method: 'GET', url: (ids) => `/billing/${ids.issued}/`, status: 404 },
    { user: 'patient', method: 'GET', url: () => '/payments/', status: 403 },
  ];
  for (const { user, method, url, payload, status } of cases) {
    it(`answers ${user} ${method} ${url({ draft: 0, issued: 0, payment: 0 }).replace(/\/0\//, '/{id}/')} with ${status}`, async () => {
      // Awa Diop is one of the demo doctor's patients, not doctor2's.
      const draftInvoice = await draft([service('10')]);
      const issuedInvoice = await issued([service('10')]);
      const payment = await succeeded(pay(issuedInvoice.id, '5'));
      const response = await call(user, method, url({ draft: draftInvoice.id, issued: issuedInvoice.id, payment: payment.id }), payload?.());
      assert.equal(response.statusCode, status, response.body);
    });
  }

  it("shows a doctor only his or her patients' invoices and payments, and a patient its own issued ones", async () => {
    const { data } = h.context.store;
    const invoicesSeen = async (user: string) => (await succeeded(call(user, 'GET', '/billing/?page_size=1000'))).results as { patient: number; status: string }[];
    const doctorId = h.context.store.data.accounts.get(2)!.doctor_id!;
    const treated = new Set([...data.patients.values()].filter((candidate) => candidate.doctors.includes(doctorId)).map((candidate) => candidate.id));
    const seen = await invoicesSeen('doctor');
    assert.ok(seen.length > 0 && seen.every((invoice) => treated.has(invoice.patient)));
    const payments = (await succeeded(call('doctor', 'GET', '/payments/?page_size=1000'))).results as { invoice: number }[];
    assert.ok(payments.every((payment) => treated.has(data.invoices.get(payment.invoice)!.patient)));

    const own = [...data.patients.values()].find((candidate) => candidate.account !== null)!;
    const ownDraft = await succeeded(call('accountant', 'POST', '/billing/', body([service('5')], { patient: own.id })));
    const mine = await succeeded(call('accountant', 'POST', '/billing/', body([service('7')], { patient: own.id })));
    await succeeded(call('accountant', 'POST', `/billing/${mine.id}/issue/`, {}));
    const portal = await invoicesSeen('patient');
    assert.ok(portal.every((invoice) => invoice.patient === own.id));
    const portalIds = portal.map((invoice) => (invoice as unknown as { id: number }).id);
    assert.ok(portalIds.includes(mine.id) && portalIds.includes(ownDraft.id));
    assert.equal((await call('patient', 'GET', `/billing/${ownDraft.id}/`)).statusCode, 200);
    assert.equal((await call('patient', 'GET', `/billing/${mine.id}/pdf/`)).statusCode, 200);
  });
});

describe('lists, exports and the cash summary', () => {
  it('filters the invoice list by status and search, the latest first', async () => {
    const all = (await succeeded(call('admin', 'GET', '/billing/?page_size=1000'))).results as { issue_date: string; number: string | null }[];
    assert.deepEqual(all.map((invoice) => invoice.issue_date), [...all.map((invoice) => invoice.issue_date)].sort().reverse());
    const paid = (await succeeded(call('admin', 'GET', '/billing/?status=paid&page_size=1000'))).results as { status: string; balance_due: string }[];
    assert.ok(paid.length > 0 && paid.every((invoice) => invoice.status === 'paid' && invoice.balance_due === '0.00'));
    const byNumber = await succeeded(call('admin', 'GET', '/billing/?search=FAC-2026-00003'));
    assert.deepEqual(byNumber.results.map((invoice: { number: string }) => invoice.number), ['FAC-2026-00003']);
    refusal(await call('admin', 'GET', '/billing/?status=open'), 'invalid_choice', 'status');
  });

  it('exports every invoice the user sees, whatever the query, and the payments under the list filters', async () => {
    const rows = (csv: LightMyRequestResponse) => csv.body.replace(/^\uFEFF/, '').trimEnd().split('\r\n');
    const invoices = rows(await call('accountant', 'GET', '/billing/export/?status=paid'));
    assert.equal(invoices[0], 'number,status,issue_date,patient,currency,total_amount,vat_amount,amount_paid,balance_due');
    assert.equal(invoices.length - 1, h.context.store.data.invoices.size);
    assert.ok(invoices.includes('FAC-2026-00001,paid,2026-01-14,Awa Diop (PAT-2025-00001),XOF,15000.00,2288.14,15000.00,0.00'), invoices.join('\n'));

    const payments = rows(await call('accountant', 'GET', '/payments/export/?method=card&date_from=2026-01-01&date_to=2026-06-30'));
    assert.equal(payments[0], 'date,invoice_number,patient,amount,currency,method,status');
    assert.deepEqual(payments.slice(1).map((row) => row.split(',').slice(0, 2).concat(row.split(',').slice(-4))), [
      ['2026-06-18', 'FAC-2026-00003', '50000.00', 'XOF', 'card', 'validated'],
      ['2026-05-05', 'FAC-2026-00009', '15000.00', 'XOF', 'card', 'validated'],
      ['2026-03-28', 'FAC-2026-00012', '100000.00', 'XOF', 'card', 'validated'],
    ]);
  });

  it("sums the clinic's day when no period is given, by method in method order", async () => {
    const summary = await succeeded(call('secretary', 'GET', '/payments/summary/'));
    const today = clinicToday();
    assert.deepEqual([summary.status, summary.date_from, summary.date_to, summary.currency], ['validated', today, today, 'XOF']);
    assert.deepEqual(summary.by_method, [
      { method: 'cash', count: 1, amount: '15650.00' },
      { method: 'mobile_money', count: 1, amount: '10000.00' },
      { method: 'card', count: 1, amount: '8000.00' },
    ]);
    assert.deepEqual([summary.total, summary.count], ['33650.00', 3]);
    const pending = await succeeded(call('secretary', 'GET', '/payments/summary/?status=pending'));
    assert.deepEqual([pending.status, pending.total, pending.by_method.map((entry: { method: string }) => entry.method)], ['pending', '5000.00', ['mobile_money']]);
  });

  const periods: { query: string; total: string; count: number; from: string | null; to: string | null }[] = [
    { query: 'date_from=2026-03-02&date_to=2026-03-02', total: '20000.00', count: 1, from: '2026-03-02', to: '2026-03-02' },
    { query: 'date_from=2026-03-02&date_to=2026-03-28', total: '142500.00', count: 3, from: '2026-03-02', to: '2026-03-28' },
    { query: 'date_to=2026-01-31', total: '15000.00', count: 1, from: null, to: '2026-01-31' },
    { query: 'date_from=2026-03-01&date_to=2026-03-31&method=cash', total: '22500.00', count: 1, from: '2026-03-01', to: '2026-03-31' },
    { query: 'date_from=2026-07-01&date_to=2026-07-31&status=refunded', total: '10000.00', count: 1, from: '2026-07-01', to: '2026-07-31' },
    { query: 'date_from=2026-01-01&date_to=2026-12-31&search=Diop', total: '107500.00', count: 4, from: '2026-01-01', to: '2026-12-31' },
  ];
  for (const { query, total, count, from, to } of periods) {
    it(`sums ${query} with both bounds included`, async () => {
      const summary = await succeeded(call('accountant', 'GET', `/payments/summary/?${query}`));
      assert.deepEqual([summary.total, summary.count, summary.date_from, summary.date_to], [total, count, from, to]);
    });
  }
});

describe('printed invoices and receipts', () => {
  const text = async (response: LightMyRequestResponse) => {
    assert.equal(response.statusCode, 200, response.body);
    assert.equal(response.headers['content-type'], 'application/pdf');
    return (await pdfText(response.rawPayload)).pages.map((page) => page.map((piece) => piece.replace(/\u202f|\u00a0/g, ' ')));
  };

  it('prints a draft as pro forma, over several pages, in the request language', async () => {
    const lines = Array.from({ length: 70 }, (_, index) => ({ ...service('1000'), description: `Séance ${index + 1} — Łukasz 陈` }));
    const invoice = await draft(lines);
    const pages = await text(await call('accountant', 'GET', `/billing/${invoice.id}/pdf/`, undefined, 'fr'));
    assert.ok(pages.length >= 2);
    assert.ok(pages[0]!.includes('Facture pro forma'));
    assert.ok(pages.flat().some((piece) => piece.startsWith('Séance 70 — Łukasz')));
    assert.ok(pages.at(-1)!.includes('70 000 F CFA'));
    assert.ok(pages.at(-1)!.includes(`Page ${pages.length} / ${pages.length}`));
  });

  it('stamps a cancelled invoice on every page and lists its lines', async () => {
    const invoice = await issued([sold('Paracétamol 500 mg', 'pack', 2), service('100')]);
    await succeeded(call('admin', 'POST', `/billing/${invoice.id}/cancel/`, {}));
    const pages = await text(await call('admin', 'GET', `/billing/${invoice.id}/pdf/`));
    assert.ok(pages[0]!.includes('CANCELLED'));
    assert.ok(pages[0]!.includes(`Invoice ${invoice.number}`));
    assert.ok(pages[0]!.includes('boîte'));
    assert.ok(pages[0]!.includes('incl. VAT (18%)'));
  });

  it('prints a receipt with the invoice still owed', async () => {
    const invoice = await issued([service('1000')]);
    const payment = await succeeded(pay(invoice.id, '400'));
    for (const [language, expected] of [
      ['fr', ['Reçu de paiement', '400 F CFA', 'Espèces', '600 F CFA', invoice.number]],
      ['en', ['Payment receipt', 'F CFA 400', 'Cash', 'F CFA 600', invoice.number]],
    ] as const) {
      const [page] = await text(await call('accountant', 'GET', `/payments/${payment.id}/pdf/`, undefined, language));
      for (const piece of expected) assert.ok(page!.includes(piece), `${piece} in ${JSON.stringify(page)}`);
    }
  });
});

describe('the demo data', () => {
  it('keep their totals and the stock the pharmacy shows, with the medication lines issued', async () => {
    const awa = (await succeeded(call('admin', 'GET', `/billing/?search=FAC-2026-00004`))).results[0];
    assert.equal(awa.total_amount, '25000.00');
    assert.deepEqual(awa.lines.map((line: { stock_quantity: number }) => line.stock_quantity), [0, 0, 40, 10, 2, 30, 1, 5]);
    assert.equal(await stock('Paracétamol 500 mg'), 1545);
    const draftToday = await succeeded(call('admin', 'GET', '/billing/?status=draft&page_size=100'));
    assert.ok(draftToday.results.some((invoice: { lines: { medication: number | null }[] }) => invoice.lines.some((line) => line.medication !== null)));
  });

  it('seed as many invoices as asked, each number given once', async () => {
    const big = await harness({ seedInvoices: 20_000 });
    try {
      const { invoices, payments, labOrders, stays } = big.context.store.data;
      // Besides the drafts that the demo ward's discharges open for their nights, and those
      // that seeded validated laboratory orders opened (their first line bills an order).
      const wardDrafts = new Set([...stays.values()].map((stay) => stay.invoice));
      const orderNumbers = new Set([...labOrders.values()].map((order) => order.number));
      const opened = [...invoices.values()].filter(
        (invoice) =>
          (wardDrafts.has(invoice.id) && invoice.lines.every((line) => line.kind === 'hospital_nights')) ||
          orderNumbers.has(invoice.lines[0]?.description.split(' — ').pop() ?? ''),
      );
      assert.equal(invoices.size - opened.length, 20_000);
      assert.ok(payments.size > 10_000);
      const numbers = [...invoices.values()].map((invoice) => invoice.number).filter((number) => number !== null);
      assert.equal(new Set(numbers).size, numbers.length);
    } finally {
      await big.app.close();
    }
  });
});
