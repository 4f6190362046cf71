import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import type { Medication, StockBatch } from '../src/model/pharmacy.ts';
import { gtinKey } from '../src/pharmacy/barcode-scan.ts';
import {
  applySplit,
  medicationAnswer,
  medicationByGtin,
  splitRefusal,
  stockAlerts,
  stockByMedication,
  stockOf,
} from '../src/pharmacy/medications.ts';
import { seedMedications, withCheckDigit } from '../src/pharmacy/seed.ts';

function medication(fields: Partial<Medication> = {}): Medication {
  return {
    id: 1,
    clinic: 1,
    name: 'Ibuprofène 400 mg',
    barcode: '3400933972818',
    unit: 'boîte',
    unit_price: '900.00',
    pack_unit: '',
    units_per_pack: 1,
    pack_price: '0.00',
    allow_unit_sale: true,
    min_threshold: 10,
    max_threshold: 120,
    is_active: true,
    low_stock_alerted: false,
    overstock_alerted: false,
    created_at: '2025-09-01T08:00:00.000Z',
    ...fields,
  };
}

function batch(id: number, medicationId: number, remaining: number, fields: Partial<StockBatch> = {}): StockBatch {
  return {
    id,
    clinic: 1,
    medication: medicationId,
    batch_number: `B${id}`,
    expiry_date: '2028-01-31',
    received_date: '2026-01-05',
    quantity: remaining,
    received_in: 'unit',
    unit_cost: '650.00',
    supplier: 'Laborex Sénégal',
    remaining,
    ...fields,
  };
}

describe('stock alerts', () => {
  const cases: { stock: number; min: number; max: number | null; low: boolean; over: boolean }[] = [
    { stock: 9, min: 10, max: 120, low: true, over: false },
    { stock: 10, min: 10, max: 120, low: false, over: false },
    { stock: 120, min: 10, max: 120, low: false, over: false },
    { stock: 121, min: 10, max: 120, low: false, over: true },
    { stock: 0, min: 0, max: null, low: false, over: false },
    { stock: 0, min: 5, max: null, low: true, over: false },
    { stock: 99999, min: 0, max: null, low: false, over: false },
    { stock: 1, min: 0, max: 0, low: false, over: true },
  ];
  for (const { stock, min, max, low, over } of cases) {
    it(`stock ${stock}, min ${min}, max ${max}: low ${low}, over ${over}`, () => {
      assert.deepEqual(stockAlerts(stock, min, max), { low_stock_alerted: low, overstock_alerted: over });
    });
  }

  it('counts the stock as the sum of what remains of each batch of the medication', () => {
    const batches = [batch(1, 1, 12), batch(2, 2, 40), batch(3, 1, 0), batch(4, 1, 7)];
    assert.deepEqual([...stockByMedication(batches)], [[1, 19], [2, 40]]);
    assert.deepEqual([stockOf(batches, 1), stockOf(batches, 3)], [19, 0]);
  });
});

describe('finding a medication by product code', () => {
  const medications = [
    medication({ id: 1, barcode: '3 400 933 972 818' }),
    medication({ id: 2, barcode: '' }),
    medication({ id: 3, barcode: '61804527', is_active: false }),
    medication({ id: 4, clinic: 2, barcode: '3400930000120' }),
  ];
  const cases: [string, number | null][] = [
    ['03400933972818', 1],
    ['3400933972818', 1],
    ['0061804527', 3],
    ['3400930000120', null],
    ['', null],
  ];
  for (const [gtin, id] of cases) {
    it(`"${gtin}" → ${id ?? 'none'}`, () => {
      assert.equal(medicationByGtin(medications, 1, gtin)?.id ?? null, id);
    });
  }
});

describe('splitting a medication counted per box', () => {
  function boxes(fields: Partial<Medication> = {}) {
    const record = medication(fields);
    const batches = [batch(1, 1, 31, { quantity: 36 }), batch(2, 1, 5), batch(3, 9, 50)];
    return { record, batches };
  }

  it('multiplies stock, batches and thresholds by the units a box holds, the box becoming the pack at its price', () => {
    const { record, batches } = boxes();
    applySplit(record, batches, { units_per_pack: 20, unit: 'comprimé', unit_price: '50.00', allow_unit_sale: false });
    assert.deepEqual(
      {
        unit: record.unit,
        unit_price: record.unit_price,
        pack_unit: record.pack_unit,
        units_per_pack: record.units_per_pack,
        pack_price: record.pack_price,
        allow_unit_sale: record.allow_unit_sale,
        min_threshold: record.min_threshold,
        max_threshold: record.max_threshold,
      },
      { unit: 'comprimé', unit_price: '50.00', pack_unit: 'boîte', units_per_pack: 20, pack_price: '900.00', allow_unit_sale: false, min_threshold: 200, max_threshold: 2400 },
    );
    assert.deepEqual(
      batches.map((b) => [b.remaining, b.quantity, b.received_in]),
      [[620, 36, 'pack'], [100, 5, 'pack'], [50, 50, 'unit']],
      "the other medication's batch is left alone",
    );
    assert.equal(stockOf(batches, 1), 720);
  });

  it('keeps an absent ceiling absent and recomputes the flags from the new counts', () => {
    const { record, batches } = boxes({ min_threshold: 40, max_threshold: null, low_stock_alerted: true });
    applySplit(record, batches, { units_per_pack: 10, unit: 'comprimé', unit_price: '95.00', allow_unit_sale: true });
    assert.deepEqual([record.min_threshold, record.max_threshold], [400, null]);
    // 360 tablets for a minimum of 400: still low.
    assert.deepEqual([record.low_stock_alerted, record.overstock_alerted], [true, false]);
  });

  const refusals: { label: string; fields: Partial<Medication>; refusal: ReturnType<typeof splitRefusal> }[] = [
    { label: 'an active medication without packs', fields: {}, refusal: null },
    { label: 'an archived one', fields: { is_active: false }, refusal: 'archived' },
    { label: 'a packaged one', fields: { units_per_pack: 20, pack_unit: 'boîte' }, refusal: 'already_packaged' },
  ];
  for (const { label, fields, refusal } of refusals) {
    it(`${label}: ${refusal ?? 'may be split'}`, () => assert.equal(splitRefusal(medication(fields)), refusal));
  }

  it('cannot be done twice', () => {
    const { record, batches } = boxes();
    applySplit(record, batches, { units_per_pack: 20, unit: 'comprimé', unit_price: '50.00', allow_unit_sale: true });
    assert.equal(splitRefusal(record), 'already_packaged');
  });
});

describe('the answer of a medication', () => {
  it('holds its stock and not its clinic', () => {
    const answer = medicationAnswer(medication(), 31);
    assert.equal(answer.current_stock, 31);
    assert.equal('clinic' in answer, false);
  });
});

describe('the demo pharmacy', () => {
  const data = seedMedications(1);
  const medications = [...data.medications.values()];
  const stock = stockByMedication(data.batches.values());
  const stockOfMedication = (m: Medication) => stock.get(m.id) ?? 0;

  it('holds each kind of medication the pages show', () => {
    const kinds = {
      packaged: medications.some((m) => m.units_per_pack > 1 && stockOfMedication(m) > 0),
      'loose with stock': medications.some((m) => m.units_per_pack === 1 && m.is_active && stockOfMedication(m) > 0),
      'loose without stock': medications.some((m) => m.units_per_pack === 1 && stockOfMedication(m) === 0),
      low: medications.some((m) => m.low_stock_alerted),
      over: medications.some((m) => m.overstock_alerted),
      'low and packaged': medications.some((m) => m.low_stock_alerted && m.units_per_pack > 1),
      archived: medications.some((m) => !m.is_active),
      'nothing in stock': medications.some((m) => stockOfMedication(m) === 0),
      'a spaced barcode': medications.some((m) => / /.test(m.barcode)),
      'a barcode without blanks': medications.some((m) => /^\d+$/.test(m.barcode)),
      'no barcode': medications.some((m) => m.barcode === ''),
      'no ceiling': medications.some((m) => m.max_threshold === null),
    };
    assert.deepEqual(Object.entries(kinds).filter(([, present]) => !present), []);
    assert.ok(medications.length >= 20 && medications.length <= 30, `${medications.length} medications`);
  });

  it('has flags that match its stock and thresholds', () => {
    for (const m of medications) {
      assert.deepEqual(
        { low_stock_alerted: m.low_stock_alerted, overstock_alerted: m.overstock_alerted },
        stockAlerts(stockOfMedication(m), m.min_threshold, m.max_threshold),
        m.name,
      );
    }
  });

  it('gives no two medications the same product code, and only codes with a right check digit', () => {
    const keys = medications.map((m) => gtinKey(m.barcode)).filter((key) => key !== null);
    assert.equal(new Set(keys).size, keys.length);
    for (const m of medications.filter((m) => m.barcode !== '')) {
      const digits = m.barcode.replace(/\s+/g, '');
      assert.equal(withCheckDigit(digits.slice(0, -1)), digits, m.name);
    }
  });

  it('keeps each batch whole in base units and no more than it received', () => {
    for (const b of data.batches.values()) {
      const m = data.medications.get(b.medication)!;
      const received = b.received_in === 'pack' ? b.quantity * m.units_per_pack : b.quantity;
      assert.ok(Number.isInteger(b.remaining) && b.remaining >= 0 && b.remaining <= received, b.batch_number);
      assert.ok(b.received_in === 'unit' || m.units_per_pack > 1, `${b.batch_number} received by the pack without packs`);
      assert.ok(b.expiry_date > b.received_date, b.batch_number);
    }
  });

  it('grows to the number asked, the same on every start, with distinct names and product codes', () => {
    const big = seedMedications(1, 5000);
    assert.equal(big.medications.size, 5000);
    const again = seedMedications(1, 5000);
    assert.deepEqual([...again.medications.values()].slice(-3), [...big.medications.values()].slice(-3));
    const all = [...big.medications.values()];
    assert.equal(new Set(all.map((m) => m.name)).size, 5000);
    const codes = all.map((m) => gtinKey(m.barcode)).filter((key) => key !== null);
    assert.equal(new Set(codes).size, codes.length);
    assert.ok(codes.length > 4990);
    assert.equal(seedMedications(1, 3).medications.size, medications.length);
  });
});
