import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { LightMyRequestResponse } from 'fastify';
import { createDraft } from '../src/billing/invoices.ts';
import type { Medication } from '../src/model/pharmacy.ts';
import { GS } from '../src/pharmacy/barcode-scan.ts';
import { API, bearer, harness, signIn, standInForTests } from './helpers.ts';

const h = standInForTests();

type Method = 'GET' | 'POST' | 'PATCH';

const call: (username: string, method: Method, url: string, payload?: unknown, language?: string) => Promise<LightMyRequestResponse> = h.call;

/** The answer's JSON, after checking its status. */
async function ok(response: Promise<LightMyRequestResponse>, status = 200) {
  const answer = await response;
  assert.equal(answer.statusCode, status, answer.body);
  return answer.json();
}

function named(name: string): Medication {
  const found = [...h.context.store.data.medications.values()].find((medication) => medication.name === name);
  if (!found) throw new Error(`no medication "${name}"`);
  return found;
}

const id = (name: string) => named(name).id;
const url = (name: string, action = '') => `/pharmacy/medications/${id(name)}/${action}`;
const read = (name: string) => ok(call('pharmacist', 'GET', url(name)));
const scan = (code: string, username = 'pharmacist') => call(username, 'GET', `/pharmacy/medications/scan/?code=${encodeURIComponent(code)}`);

const NEW_MEDICATION = {
  name: 'Azithromycine 500 mg',
  barcode: '3 400 930 111 111',
  unit: 'comprimé',
  unit_price: 250,
  pack_unit: 'boîte',
  units_per_pack: 3,
  pack_price: 700,
  allow_unit_sale: false,
  min_threshold: 30,
  max_threshold: null,
};

function batch(name: string, fields: Record<string, unknown> = {}) {
  return {
    medication: id(name),
    batch_number: 'LOT-77',
    expiry_date: '2028-06-30',
    received_date: '2026-05-04',
    quantity: 2,
    received_in: 'pack',
    unit_cost: 300,
    supplier: 'Laborex Sénégal',
    ...fields,
  };
}

const SPLIT = { units_per_pack: 20, unit: 'comprimé', unit_price: 50, allow_unit_sale: true };

describe('who may do what in the pharmacy', () => {
  const staff = ['admin', 'pharmacist', 'doctor', 'nurse', 'accountant', 'secretary', 'labtech'];
  const readers = [...staff, 'manager'];
  const writers = ['admin', 'pharmacist', 'manager'];
  const routes: { label: string; method: Method; url: () => string; payload?: () => unknown; allowed: string[] }[] = [
    { label: 'the list', method: 'GET', url: () => '/pharmacy/medications/', allowed: readers },
    { label: 'one medication', method: 'GET', url: () => url('Paracétamol 500 mg'), allowed: readers },
    { label: 'a scan', method: 'GET', url: () => '/pharmacy/medications/scan/?code=3400930000120', allowed: readers },
    { label: 'create', method: 'POST', url: () => '/pharmacy/medications/', payload: () => NEW_MEDICATION, allowed: writers },
    { label: 'update', method: 'PATCH', url: () => url('Paracétamol 500 mg'), payload: () => ({ min_threshold: 100 }), allowed: writers },
    { label: 'archive', method: 'POST', url: () => url('Paracétamol 500 mg', 'archive/'), payload: () => ({}), allowed: writers },
    { label: 'restore', method: 'POST', url: () => url('Chloroquine 100 mg', 'restore/'), payload: () => ({}), allowed: writers },
    { label: 'split', method: 'POST', url: () => url('Ibuprofène 400 mg', 'split-packs/'), payload: () => SPLIT, allowed: writers },
    { label: 'batch receipt', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg'), allowed: writers },
  ];
  for (const route of routes) {
    for (const username of [...readers, 'patient', 'noroles']) {
      const expected = route.allowed.includes(username);
      it(`${route.label} is ${expected ? 'open' : 'refused'} to ${username}`, async () => {
        const response = await call(username, route.method, route.url(), route.payload?.());
        if (expected) assert.ok(response.statusCode < 300, `${response.statusCode} ${response.body}`);
        else assert.equal(response.statusCode, 403, response.body);
      });
    }
  }
});

describe('the catalogue', () => {
  const names = async (query: string) =>
    (await ok(call('nurse', 'GET', `/pharmacy/medications/${query}`))).results.map((row: { name: string }) => row.name);

  it('pages by 20 in name order, archived medications included', async () => {
    const first = await ok(call('pharmacist', 'GET', '/pharmacy/medications/'));
    const second = await ok(call('pharmacist', 'GET', '/pharmacy/medications/?page=2'));
    assert.equal(first.count, 25);
    assert.deepEqual([first.results.length, second.results.length], [20, 5]);
    const all = [...first.results, ...second.results].map((row: { name: string }) => row.name);
    assert.deepEqual(all.slice(0, 3), ['Albendazole 400 mg', 'Amlodipine 5 mg', 'Amoxicilline 500 mg']);
    assert.deepEqual(all, [...all].sort((a, b) => a.localeCompare(b, 'fr')));
    assert.ok(all.includes('Chloroquine 100 mg'));
    assert.equal((await call('pharmacist', 'GET', '/pharmacy/medications/?page=3')).statusCode, 404);
  });

  it('gives the invoice form the active ones only, as many as it asks', async () => {
    const active = await names('?is_active=true&page_size=200');
    assert.equal(active.length, 24);
    assert.ok(!active.includes('Chloroquine 100 mg'));
    assert.deepEqual(await names('?is_active=false'), ['Chloroquine 100 mg']);
    assert.equal((await call('nurse', 'GET', '/pharmacy/medications/?is_active=yes')).statusCode, 400);
  });

  it('answers a medication with its stock and flags, the same in the list and alone', async () => {
    const alone = await read('Amlodipine 5 mg');
    assert.deepEqual(alone, {
      id: id('Amlodipine 5 mg'),
      name: 'Amlodipine 5 mg',
      barcode: '3400936789029',
      unit: 'comprimé',
      unit_price: '45.00',
      pack_unit: 'boîte',
      units_per_pack: 30,
      pack_price: '1200.00',
      allow_unit_sale: true,
      min_threshold: 90,
      max_threshold: 900,
      is_active: true,
      low_stock_alerted: true,
      overstock_alerted: false,
      created_at: '2025-09-01T08:00:00.000Z',
      current_stock: 60,
    });
    const listed = (await ok(call('pharmacist', 'GET', '/pharmacy/medications/'))).results.find((row: { id: number }) => row.id === alone.id);
    assert.deepEqual(listed, alone);
  });

  for (const [label, path] of [
    ['an unknown id', '/pharmacy/medications/9999/'],
    ['an id that is not a number', '/pharmacy/medications/abc/'],
  ]) {
    it(`answers 404 for ${label}`, async () => assert.equal((await call('pharmacist', 'GET', path)).statusCode, 404));
  }

  it('creates a medication at stock 0, its barcode as typed and its prices as decimal texts', async () => {
    const created = await ok(call('pharmacist', 'POST', '/pharmacy/medications/', NEW_MEDICATION), 201);
    assert.deepEqual(
      { ...created, id: undefined, created_at: undefined },
      {
        ...NEW_MEDICATION,
        id: undefined,
        created_at: undefined,
        unit_price: '250.00',
        pack_price: '700.00',
        current_stock: 0,
        is_active: true,
        // A minimum and nothing in stock yet.
        low_stock_alerted: true,
        overstock_alerted: false,
      },
    );
    assert.deepEqual(await ok(call('pharmacist', 'GET', `/pharmacy/medications/${created.id}/`)), created);
  });

  it('changes only the fields a PATCH sends, and takes numbers written as text', async () => {
    const before = await read('Paracétamol 500 mg');
    const after = await ok(call('admin', 'PATCH', url('Paracétamol 500 mg'), { unit_price: '30.5', min_threshold: '250', current_stock: 0, is_active: false }));
    assert.deepEqual(after, { ...before, unit_price: '30.50', min_threshold: 250 });
    // Fifteen digits, as the client's price field takes them.
    assert.equal((await ok(call('admin', 'PATCH', url('Paracétamol 500 mg'), { unit_price: 123456789012345 }))).unit_price, '123456789012345.00');
  });

  it('keeps an archived medication in the catalogue, read-only until restored', async () => {
    const archived = await ok(call('pharmacist', 'POST', url('Paracétamol 500 mg', 'archive/'), {}));
    assert.equal(archived.is_active, false);
    assert.equal(archived.current_stock, 1545);
    assert.equal((await call('pharmacist', 'PATCH', url('Paracétamol 500 mg'), { min_threshold: 1 })).statusCode, 400);
    assert.equal((await ok(call('pharmacist', 'POST', url('Paracétamol 500 mg', 'restore/'), {}))).is_active, true);
    assert.equal((await ok(call('pharmacist', 'PATCH', url('Paracétamol 500 mg'), { min_threshold: 1 }))).min_threshold, 1);
  });

  it('seeds as many medications as asked, and pages to the last of them', async () => {
    const big = await harness({ seedMedications: 5000 });
    try {
      const access = (await signIn(big.app, 'pharmacist')).access;
      const get = async (path: string) => {
        const response = await big.app.inject({ method: 'GET', url: `${API}${path}`, headers: bearer(access) });
        assert.equal(response.statusCode, 200, response.body);
        return response.json();
      };
      const last = await get('/pharmacy/medications/?page=250');
      assert.equal(last.count, 5000);
      assert.equal(last.results.length, 20);
      assert.equal(last.next, null);
      const created = await big.app.inject({ method: 'POST', url: `${API}/pharmacy/medications/`, headers: bearer(access), payload: NEW_MEDICATION });
      assert.equal(created.json().id, 5001);
    } finally {
      await big.app.close();
    }
  });
});

describe('reading a code through the scan call', () => {
  const GTIN_14 = '03400930000120';
  const cases: { label: string; code: string; gtin: string; batch?: string; expiry?: string | null; medication: string | null }[] = [
    { label: 'an EAN-13 from a box', code: '3400930000120', gtin: '3400930000120', medication: 'Paracétamol 500 mg' },
    { label: 'an EAN-8', code: '61804524', gtin: '61804524', medication: 'Sels de réhydratation orale (SRO)' },
    { label: 'digits typed in groups, for a barcode stored in other groups', code: '340 0936 404427', gtin: '3400936404427', medication: 'Amoxicilline 500 mg' },
    { label: 'a GTIN-14 whose leading zero the stored code lacks', code: GTIN_14, gtin: GTIN_14, medication: 'Paracétamol 500 mg' },
    {
      label: 'a Data Matrix: FNC1 as GS, batch ended by GS, expiry with day 00',
      code: `${GS}01${GTIN_14}10PA+25/01${GS}17280200`,
      gtin: GTIN_14,
      batch: 'PA+25/01',
      expiry: '2028-02-29',
      medication: 'Paracétamol 500 mg',
    },
    {
      label: 'a GS1-128 as the camera reads it: FNC1 dropped, batch last',
      code: '010340093678902917281130101A&B%2',
      gtin: '03400936789029',
      batch: '1A&B%2',
      expiry: '2028-11-30',
      medication: 'Amlodipine 5 mg',
    },
    {
      label: 'a GS1-128 read without FNC1 with the batch first: the batch runs to the end',
      code: `01${GTIN_14}10L4417280331`,
      gtin: GTIN_14,
      batch: 'L4417280331',
      medication: 'Paracétamol 500 mg',
    },
    { label: 'the GS1 DataMatrix identifier', code: `]d201${GTIN_14}10X1`, gtin: GTIN_14, batch: 'X1', medication: 'Paracétamol 500 mg' },
    { label: 'the GS1-128 identifier', code: `]C101${GTIN_14}17270515`, gtin: GTIN_14, expiry: '2027-05-15', medication: 'Paracétamol 500 mg' },
    { label: 'a production date, passed over', code: `${GS}01${GTIN_14}11250101`, gtin: GTIN_14, medication: 'Paracétamol 500 mg' },
    { label: 'the code of an archived medication', code: '6150004000125', gtin: '6150004000125', medication: 'Chloroquine 100 mg' },
    { label: 'a product the clinic does not keep', code: `${GS}0103401234567893${GS}10NEW1`, gtin: '03401234567893', batch: 'NEW1', medication: null },
  ];
  for (const { label, code, gtin, batch: batchNumber = '', expiry = null, medication } of cases) {
    it(`reads ${label}`, async () => {
      const answer = await ok(scan(code, 'accountant'));
      assert.deepEqual(
        { gtin: answer.gtin, batch_number: answer.batch_number, expiry_date: answer.expiry_date, medication: answer.medication?.name ?? null },
        { gtin, batch_number: batchNumber, expiry_date: expiry, medication },
      );
      if (medication !== null) assert.deepEqual(answer.medication, await read(medication));
    });
  }

  const unreadable: [label: string, code: string][] = [
    ['nothing', ''],
    ['7 digits', '3400930'],
    ['15 digits', '340093000012012'],
    ['a word', 'PARACETAMOL'],
    ['an element string without a product code', `${GS}10B7${GS}17280331`],
    ['an expiry that does not exist', `${GS}01${GTIN_14}17280230`],
    ['an identifier this server does not read', `${GS}01${GTIN_14}240ABC`],
  ];
  for (const [label, code] of unreadable) {
    it(`refuses ${label}`, async () => {
      const response = await scan(code);
      assert.equal(response.statusCode, 400, response.body);
      assert.deepEqual([response.json().code, response.json().field], ['unreadable_code', 'code']);
    });
  }

  it('words the refusal in French for a French request', async () => {
    const fr = await call('pharmacist', 'GET', '/pharmacy/medications/scan/?code=abc', undefined, 'fr-SN,fr;q=0.9');
    const en = await call('pharmacist', 'GET', '/pharmacy/medications/scan/?code=abc', undefined, 'en-GB');
    assert.match(fr.json().message, /^Code illisible/);
    assert.match(en.json().message, /^Unreadable code/);
  });
});

describe('refusals', () => {
  const longText = (length: number) => 'x'.repeat(length);
  const medicationBody = (fields: Record<string, unknown>) => ({ ...NEW_MEDICATION, ...fields });
  const cases: { label: string; method: Method; url: () => string; payload: () => unknown; code: string; field: string | null; mentions?: string }[] = [
    // The medication form's own rules.
    { label: 'no name', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ name: '' }), code: 'required', field: 'name' },
    { label: 'a name of blanks', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ name: '   ' }), code: 'required', field: 'name' },
    { label: 'a name of 201 characters', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ name: longText(201) }), code: 'medication_name_too_long', field: 'name' },
    { label: 'a barcode of 7 digits', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ barcode: '123 4567' }), code: 'invalid_barcode', field: 'barcode' },
    { label: 'a barcode with a letter', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ barcode: '340093000012A' }), code: 'invalid_barcode', field: 'barcode' },
    { label: 'no unit', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ unit: undefined }), code: 'required', field: 'unit' },
    { label: 'a unit of 51 characters', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ unit: longText(51) }), code: 'unit_too_long', field: 'unit' },
    { label: 'a negative unit price', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ unit_price: -1 }), code: 'price_negative', field: 'unit_price' },
    { label: 'a price of three decimals', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ unit_price: 1.255 }), code: 'invalid_amount', field: 'unit_price' },
    { label: 'a cleared unit price', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ unit_price: null }), code: 'required', field: 'unit_price' },
    { label: '0 units per pack', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ units_per_pack: 0 }), code: 'units_per_pack_min', field: 'units_per_pack' },
    { label: '2.5 units per pack', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ units_per_pack: 2.5 }), code: 'whole_number', field: 'units_per_pack' },
    { label: 'packs without a name', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ pack_unit: ' ' }), code: 'pack_unit_required', field: 'pack_unit' },
    { label: 'a negative pack price', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ pack_price: -700 }), code: 'price_negative', field: 'pack_price' },
    { label: 'a negative minimum', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ min_threshold: -1 }), code: 'min_threshold_negative', field: 'min_threshold' },
    { label: 'a negative maximum', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ min_threshold: 0, max_threshold: -1 }), code: 'max_threshold_negative', field: 'max_threshold' },
    { label: 'a maximum below the minimum', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ min_threshold: 10, max_threshold: 5 }), code: 'max_below_min', field: 'max_threshold' },
    { label: 'a cleared maximum sent as empty text', method: 'POST', url: () => '/pharmacy/medications/', payload: () => medicationBody({ max_threshold: '' }), code: 'invalid_number', field: 'max_threshold' },
    // The server's own.
    {
      label: "another medication's barcode, written as a GTIN-14",
      method: 'POST',
      url: () => '/pharmacy/medications/',
      payload: () => medicationBody({ barcode: '03400930000120' }),
      code: 'barcode_taken',
      field: 'barcode',
      mentions: 'Paracétamol 500 mg',
    },
    {
      label: "an archived medication's barcode, in other groups",
      method: 'PATCH',
      url: () => url('Ibuprofène 400 mg'),
      payload: () => ({ barcode: '615 000 400 0125' }),
      code: 'barcode_taken',
      field: 'barcode',
      mentions: 'Chloroquine 100 mg',
    },
    {
      label: 'packs for a medication counted per box with stock on hand',
      method: 'PATCH',
      url: () => url('Ibuprofène 400 mg'),
      payload: () => ({ units_per_pack: 20, pack_unit: 'boîte' }),
      code: 'packaging_locked',
      field: 'units_per_pack',
      mentions: 'boîte',
    },
    { label: 'editing an archived medication', method: 'PATCH', url: () => url('Chloroquine 100 mg'), payload: () => ({ name: 'Chloroquine' }), code: 'medication_archived', field: null },
    // The split.
    { label: 'splitting an archived medication', method: 'POST', url: () => url('Chloroquine 100 mg', 'split-packs/'), payload: () => SPLIT, code: 'medication_archived', field: null },
    { label: 'splitting a packaged medication', method: 'POST', url: () => url('Paracétamol 500 mg', 'split-packs/'), payload: () => SPLIT, code: 'already_packaged', field: null },
    { label: 'splitting into 1 unit', method: 'POST', url: () => url('Ibuprofène 400 mg', 'split-packs/'), payload: () => ({ ...SPLIT, units_per_pack: 1 }), code: 'split_units_min', field: 'units_per_pack' },
    { label: 'splitting without a new unit', method: 'POST', url: () => url('Ibuprofène 400 mg', 'split-packs/'), payload: () => ({ ...SPLIT, unit: '' }), code: 'required', field: 'unit' },
    { label: 'splitting at a negative price', method: 'POST', url: () => url('Ibuprofène 400 mg', 'split-packs/'), payload: () => ({ ...SPLIT, unit_price: -5 }), code: 'price_negative', field: 'unit_price' },
    // Batch receipts.
    { label: 'a batch of no medication', method: 'POST', url: () => '/pharmacy/batches/', payload: () => ({ ...batch('Paracétamol 500 mg'), medication: null }), code: 'required', field: 'medication' },
    { label: 'a batch of an unknown medication', method: 'POST', url: () => '/pharmacy/batches/', payload: () => ({ ...batch('Paracétamol 500 mg'), medication: 9999 }), code: 'unknown_medication', field: 'medication' },
    { label: 'a batch of an archived medication', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Chloroquine 100 mg'), code: 'medication_archived', field: 'medication' },
    { label: 'a batch without a number', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { batch_number: ' ' }), code: 'required', field: 'batch_number' },
    { label: 'a received date that does not exist', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { received_date: '2026-02-30' }), code: 'invalid_date', field: 'received_date' },
    { label: 'no expiry date', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { expiry_date: '' }), code: 'required', field: 'expiry_date' },
    { label: 'a batch expiring before its receipt', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { expiry_date: '2026-05-03' }), code: 'expiry_before_receipt', field: 'expiry_date' },
    { label: 'a quantity of 0', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { quantity: 0 }), code: 'quantity_min', field: 'quantity' },
    { label: 'a quantity that is no number', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { quantity: 'deux' }), code: 'invalid_number', field: 'quantity' },
    { label: 'a unit of receipt that does not exist', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { received_in: 'box' }), code: 'invalid_choice', field: 'received_in' },
    {
      label: 'packs of a medication without packs',
      method: 'POST',
      url: () => '/pharmacy/batches/',
      payload: () => batch('Ceftriaxone 1 g injectable'),
      code: 'not_packaged',
      field: 'received_in',
      mentions: 'flacon',
    },
    {
      label: 'half a vial',
      method: 'POST',
      url: () => '/pharmacy/batches/',
      payload: () => batch('Ceftriaxone 1 g injectable', { quantity: 1.5, received_in: 'unit' }),
      code: 'not_whole_units',
      field: 'quantity',
    },
    { label: 'packs that do not make whole tablets', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { quantity: 1.03 }), code: 'not_whole_units', field: 'quantity' },
    { label: 'a negative cost', method: 'POST', url: () => '/pharmacy/batches/', payload: () => batch('Paracétamol 500 mg', { unit_cost: -1 }), code: 'cost_negative', field: 'unit_cost' },
  ];

  const snapshot = () => {
    const { medications, batches, medicationSplits } = h.context.store.data;
    return JSON.stringify([[...medications.values()], [...batches.values()], medicationSplits]);
  };

  for (const { label, method, url: path, payload, code, field, mentions } of cases) {
    it(`refuses ${label}, in both languages, changing nothing`, async () => {
      const before = snapshot();
      const messages: string[] = [];
      for (const language of ['fr', 'en']) {
        const response = await call('pharmacist', method, path(), payload(), language);
        assert.equal(response.statusCode, 400, response.body);
        const body = response.json();
        assert.deepEqual({ code: body.code, field: body.field }, { code, field });
        assert.equal(typeof body.message, 'string');
        if (mentions !== undefined) assert.ok(body.message.includes(mentions), body.message);
        messages.push(body.message);
      }
      assert.notEqual(messages[0], messages[1], 'a French and an English text');
      assert.equal(snapshot(), before);
    });
  }
});

describe('stock and its flags', () => {
  const receipts: { label: string; name: string; fields: Record<string, unknown>; stock: number; low: boolean; over: boolean }[] = [
    { label: 'one box lifts a low stock to its minimum', name: 'Amlodipine 5 mg', fields: { quantity: 1 }, stock: 90, low: false, over: false },
    { label: 'tablets counted one by one', name: 'Amlodipine 5 mg', fields: { quantity: 5, received_in: 'unit' }, stock: 65, low: true, over: false },
    { label: 'one and a half boxes', name: 'Amlodipine 5 mg', fields: { quantity: 1.5 }, stock: 105, low: false, over: false },
    { label: 'a box and a tenth, worked out exactly', name: 'Amlodipine 5 mg', fields: { quantity: 1.1 }, stock: 93, low: false, over: false },
    { label: 'one tablet, its quantity sent as text', name: 'Cotrimoxazole 480 mg', fields: { quantity: '1', received_in: 'unit' }, stock: 641, low: false, over: false },
    { label: 'too much, over the ceiling', name: 'Paracétamol 500 mg', fields: { quantity: 123 }, stock: 4005, low: false, over: true },
    { label: 'the first vials after running out', name: 'Insuline rapide 100 UI/ml', fields: { quantity: 6, received_in: 'unit' }, stock: 6, low: false, over: false },
    { label: 'a batch that expires the day it arrives', name: 'Ringer lactate 500 ml', fields: { received_in: 'unit', expiry_date: '2026-05-04' }, stock: 43, low: false, over: false },
  ];
  for (const { label, name, fields, stock, low, over } of receipts) {
    it(`grows at once with ${label}`, async () => {
      const received = await ok(call('pharmacist', 'POST', '/pharmacy/batches/', batch(name, fields)), 201);
      assert.equal(received.medication, id(name));
      const medication = await read(name);
      assert.deepEqual(
        { stock: medication.current_stock, low: medication.low_stock_alerted, over: medication.overstock_alerted },
        { stock, low, over },
      );
    });
  }

  it('answers the batch as it was received', async () => {
    const received = await ok(call('admin', 'POST', '/pharmacy/batches/', batch('Amlodipine 5 mg', { batch_number: ' AML-1 ', supplier: ' PNA ' })), 201);
    assert.deepEqual(
      { ...received, id: undefined },
      {
        id: undefined,
        medication: id('Amlodipine 5 mg'),
        batch_number: 'AML-1',
        expiry_date: '2028-06-30',
        received_date: '2026-05-04',
        quantity: 2,
        received_in: 'pack',
        unit_cost: '300.00',
        supplier: 'PNA',
        remaining: 60,
      },
    );
  });

  const thresholds: { label: string; name: string; change: Record<string, unknown>; low: boolean; over: boolean }[] = [
    { label: 'a ceiling under the stock', name: 'Paracétamol 500 mg', change: { max_threshold: 1000 }, low: false, over: true },
    { label: 'a minimum above the stock, ceiling removed', name: 'Paracétamol 500 mg', change: { min_threshold: 2000, max_threshold: null }, low: true, over: false },
    { label: 'no minimum any more', name: 'Amlodipine 5 mg', change: { min_threshold: 0 }, low: false, over: false },
    { label: 'a ceiling raised over a surplus', name: 'Métronidazole 250 mg', change: { max_threshold: 1000 }, low: false, over: false },
  ];
  for (const { label, name, change, low, over } of thresholds) {
    it(`flags again after ${label}`, async () => {
      const changed = await ok(call('pharmacist', 'PATCH', url(name), change));
      assert.deepEqual({ low: changed.low_stock_alerted, over: changed.overstock_alerted }, { low, over });
    });
  }

  it('lets a medication without stock get packs straight away, and a packaged one change its pack size', async () => {
    const loose = await ok(call('pharmacist', 'PATCH', url('Compresses stériles 10 × 10 cm'), { units_per_pack: 10, pack_unit: 'carton', pack_price: 4500 }));
    assert.deepEqual([loose.units_per_pack, loose.pack_unit, loose.pack_price], [10, 'carton', '4500.00']);
    const resized = await ok(call('pharmacist', 'PATCH', url('Paracétamol 500 mg'), { units_per_pack: 10 }));
    assert.deepEqual([resized.units_per_pack, resized.current_stock], [10, 1545]);
  });
});

describe('splitting a medication counted per box', () => {
  it('multiplies stock, batches and thresholds, the box becoming the pack at its price, and answers the medication', async () => {
    const before = await read('Ibuprofène 400 mg');
    const answer = await ok(call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), { ...SPLIT, allow_unit_sale: false }));
    assert.deepEqual(answer, {
      ...before,
      unit: 'comprimé',
      unit_price: '50.00',
      pack_unit: 'boîte',
      units_per_pack: 20,
      pack_price: '900.00',
      allow_unit_sale: false,
      min_threshold: 200,
      max_threshold: 2400,
      current_stock: 620,
      low_stock_alerted: false,
      overstock_alerted: false,
    });
    assert.deepEqual(await read('Ibuprofène 400 mg'), answer);
    const batches = [...h.context.store.data.batches.values()].filter((b) => b.medication === answer.id);
    assert.deepEqual(batches.map((b) => [b.remaining, b.received_in]), [[620, 'pack']]);
  });

  it('turns what invoices sold by the box into boxes of the new units', async () => {
    const { data } = h.context.store;
    const ibuprofen = id('Ibuprofène 400 mg');
    const invoice = createDraft(data, {
      clinic: data.clinics.get(1)!,
      patient: 1,
      issue_date: '2026-05-04',
      lines: [
        { kind: 'medication', description: 'Ibuprofène 400 mg', quantity: 3, unit_price: 90000, medication: ibuprofen, sale_unit: 'unit', units_per_pack: 1 },
        { kind: 'medication', description: 'Paracétamol 500 mg', quantity: 2, unit_price: 2500, medication: id('Paracétamol 500 mg'), sale_unit: 'unit', units_per_pack: 20 },
      ],
    });
    await ok(call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT));
    assert.deepEqual(
      invoice.lines.map((line) => [line.sale_unit, line.units_per_item, line.quantity, line.unit_price]),
      [['pack', 20, 3, 90000], ['unit', 1, 2, 2500]],
    );
  });

  it('splits a loose medication with nothing in stock', async () => {
    const answer = await ok(call('admin', 'POST', url('Compresses stériles 10 × 10 cm', 'split-packs/'), { ...SPLIT, unit: 'compresse', unit_price: 25 }));
    assert.deepEqual([answer.current_stock, answer.units_per_pack, answer.pack_unit, answer.max_threshold], [0, 20, 'paquet', null]);
  });

  it('is done once, even after the packs are set back to 1', async () => {
    await ok(call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT));
    const again = await call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT);
    assert.equal(again.statusCode, 400);
    assert.equal(again.json().code, 'already_split');
    await ok(call('pharmacist', 'PATCH', url('Ibuprofène 400 mg'), { units_per_pack: 1 }));
    const afterUnpacking = await call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT);
    assert.equal(afterUnpacking.statusCode, 400);
    assert.equal(afterUnpacking.json().code, 'already_split');
    assert.equal((await read('Ibuprofène 400 mg')).current_stock, 620);
  });

  it('receives batches in the new packs afterwards', async () => {
    await ok(call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT));
    await ok(call('pharmacist', 'POST', '/pharmacy/batches/', batch('Ibuprofène 400 mg', { quantity: 2 })), 201);
    assert.equal((await read('Ibuprofène 400 mg')).current_stock, 660);
  });
});

describe('a reset', () => {
  it('brings the demo pharmacy back', async () => {
    await ok(call('pharmacist', 'POST', url('Ibuprofène 400 mg', 'split-packs/'), SPLIT));
    await ok(call('pharmacist', 'POST', '/pharmacy/medications/', NEW_MEDICATION), 201);
    h.context.store.reset();
    assert.equal((await read('Ibuprofène 400 mg')).units_per_pack, 1);
    assert.equal((await ok(call('pharmacist', 'GET', '/pharmacy/medications/'))).count, 25);
    assert.deepEqual(h.context.store.data.medicationSplits, []);
  });
});
