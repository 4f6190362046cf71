import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../i18n/en';
import { fr } from '../i18n/fr';
import { statusTone } from '../core/labels/status-tone';
import {
  Medication,
  MedicationModel,
  MedicationScan,
  STOCK_CHIP_TONES,
  batchBody,
  batchErrorFields,
  batchModel,
  costLabel,
  emptyMedicationModel,
  emptySplitModel,
  formatStock,
  hasPacks,
  holdsBatchData,
  isPackaged,
  isValidBarcode,
  listScanStep,
  medicationBadge,
  medicationBody,
  medicationErrorFields,
  medicationModel,
  packagingLocked,
  scanBox,
  splitBody,
  splitPreview,
  stockChipIcon,
  stockStatus,
  stockStatusLabel,
  thresholdsLabel,
  toBaseUnits,
  totalUnitsLine,
  unitLabel,
  unitsPreview,
} from './medication';
import { PARACETAMOL } from './medication.testing';

/** Paracetamol, 20 tablets a box, 45 tablets in stock. */
const BOXED = PARACETAMOL;

/** Sold as it is, one vial at a time. */
const LOOSE: Medication = {
  ...BOXED,
  id: 9,
  name: 'Ceftriaxone 1 g',
  unit: 'flacon',
  pack_unit: '',
  units_per_pack: 1,
  pack_price: '0.00',
  current_stock: 12,
  max_threshold: null,
};

function useLanguage(language: 'fr' | 'en'): void {
  TestBed.configureTestingModule({
    providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setTranslation(en, 'en');
  transloco.setActiveLang(language);
}

describe('packaging arithmetic', () => {
  it.each([
    { label: 'packs and a rest', medication: BOXED, units: 45, text: '2 × boîte + 5 × comprimé' },
    { label: 'whole packs only', medication: BOXED, units: 40, text: '2 × boîte' },
    { label: 'less than a pack', medication: BOXED, units: 7, text: '7 × comprimé' },
    { label: 'exactly one pack', medication: BOXED, units: 20, text: '1 × boîte' },
    { label: 'nothing in stock', medication: BOXED, units: 0, text: '0' },
    { label: 'a medication without packs', medication: LOOSE, units: 12, text: '12' },
    { label: 'a pack of 10 holding 20', medication: { ...BOXED, units_per_pack: 10 }, units: 20, text: '2 × boîte' },
    { label: 'a pack of 10 holding 3', medication: { ...BOXED, units_per_pack: 10 }, units: 3, text: '3 × comprimé' },
  ])('formatStock: $label → "$text"', ({ medication, units, text }) => {
    expect(formatStock(medication, units)).toBe(text);
  });

  it('writes the multiplication sign between two ordinary blanks', () => {
    expect([...formatStock(BOXED, 45)].slice(1, 4).map((c) => c.codePointAt(0))).toEqual([0x20, 0xd7, 0x20]);
  });

  it.each([
    { units_per_pack: 1, packaged: false },
    { units_per_pack: 2, packaged: true },
    { units_per_pack: 20, packaged: true },
  ])('isPackaged with $units_per_pack a pack: $packaged', ({ units_per_pack, packaged }) => {
    expect(isPackaged({ units_per_pack })).toBe(packaged);
  });

  it.each([
    { quantity: 3, receivedIn: 'pack', medication: BOXED, units: 60 },
    { quantity: 3, receivedIn: 'unit', medication: BOXED, units: 3 },
    { quantity: 3, receivedIn: 'unit', medication: LOOSE, units: 3 },
  ] as const)('toBaseUnits: $quantity by $receivedIn of $medication.units_per_pack → $units', ({ medication, quantity, receivedIn, units }) => {
    expect(toBaseUnits(medication, quantity, receivedIn)).toBe(units);
  });

  it.each([
    { label: 'a number', quantity: 3, units: 60 },
    { label: 'a text of digits', quantity: '3', units: 60 },
    { label: 'a cleared field', quantity: null, units: 0 },
    { label: 'the empty text', quantity: '', units: 0 },
    { label: 'not a number', quantity: 'abc', units: 0 },
  ])('the receipt preview of $label in packs of 20 is $units units', ({ quantity, units }) => {
    expect(unitsPreview(BOXED, quantity, 'pack')).toBe(units);
  });

  it.each([
    { units_per_pack: 1, current_stock: 0, locked: false },
    { units_per_pack: 1, current_stock: 5, locked: true },
    { units_per_pack: 20, current_stock: 5, locked: false },
  ])('packagingLocked with $units_per_pack a pack and $current_stock in stock: $locked', ({ units_per_pack, current_stock, locked }) => {
    expect(packagingLocked({ units_per_pack, current_stock })).toBe(locked);
  });

  it.each([
    { value: 1, packs: false },
    { value: 2, packs: true },
    { value: '12', packs: true },
    { value: '1', packs: false },
    { value: null, packs: false },
    { value: '', packs: false },
  ])('the dialog shows pack fields for units per pack $value: $packs', ({ value, packs }) => {
    expect(hasPacks(value)).toBe(packs);
  });
});

describe('stock status', () => {
  it.each([
    { low: false, over: false, status: 'ok' },
    { low: true, over: false, status: 'low' },
    { low: false, over: true, status: 'over' },
    { low: true, over: true, status: 'low' },
  ])('low $low, over $over → $status', ({ low, over, status }) => {
    expect(stockStatus({ low_stock_alerted: low, overstock_alerted: over })).toBe(status);
  });
});

describe('display texts', () => {
  it.each([
    {
      language: 'fr',
      unit: ['comprimé (boîte de 20)', 'flacon'],
      total: ['soit 45 × comprimé', null],
      statuses: ['Normal', 'Stock bas', 'Surstock'],
      cost: ['Coût par boîte', 'Coût par comprimé', 'Coût unitaire'],
    },
    {
      language: 'en',
      unit: ['comprimé (boîte of 20)', 'flacon'],
      total: ['i.e. 45 × comprimé', null],
      statuses: ['Normal', 'Low stock', 'Overstock'],
      cost: ['Cost per boîte', 'Cost per comprimé', 'Unit cost'],
    },
  ] as const)('in $language', ({ language, unit, total, statuses, cost }) => {
    useLanguage(language);
    expect([unitLabel(BOXED), unitLabel(LOOSE)]).toEqual(unit);
    expect([totalUnitsLine(BOXED), totalUnitsLine(LOOSE)]).toEqual(total);
    expect((['ok', 'low', 'over'] as const).map(stockStatusLabel)).toEqual(statuses);
    expect([costLabel(BOXED, 'pack'), costLabel(BOXED, 'unit'), costLabel(LOOSE, 'unit')]).toEqual(cost);
  });

  it.each([
    { label: 'less than a pack', stock: 19, line: null },
    { label: 'exactly one pack', stock: 20, line: 'soit 20 × comprimé' },
  ])('shows the total in units with $label in stock only from one pack up', ({ stock, line }) => {
    useLanguage('fr');
    expect(totalUnitsLine({ ...BOXED, current_stock: stock })).toBe(line);
  });

  it.each([
    { max: 2000, text: '40 / 2000' },
    { max: null, text: '40 / —' },
    { max: 0, text: '40 / 0' },
  ])('thresholds with a maximum of $max read "$text"', ({ max, text }) => {
    expect(thresholdsLabel({ min_threshold: 40, max_threshold: max })).toBe(text);
  });
});

describe('the medication body', () => {
  it('holds exactly the ten catalogue fields, texts as typed, prices as numbers', () => {
    expect(medicationBody(medicationModel(BOXED))).toEqual({
      name: 'Paracétamol 500 mg',
      barcode: '3 400 930 000 120',
      unit: 'comprimé',
      unit_price: 25,
      pack_unit: 'boîte',
      units_per_pack: 20,
      pack_price: 450,
      allow_unit_sale: true,
      min_threshold: 40,
      max_threshold: 2000,
    });
  });

  it.each([
    { label: 'a cleared field', max: null, sent: null },
    { label: 'the empty text', max: '', sent: null },
    { label: 'zero', max: 0, sent: 0 },
    { label: 'a number', max: 150, sent: 150 },
  ] as const)('sends a maximum threshold given as $label as $sent', ({ max, sent }) => {
    const model: MedicationModel = { ...emptyMedicationModel(), max_threshold: max };
    expect(medicationBody(model).max_threshold).toBe(sent);
  });

  it('starts a new medication with its defaults and the barcode it was opened with', () => {
    expect(emptyMedicationModel('6001234567890')).toEqual({
      name: '',
      barcode: '6001234567890',
      unit: '',
      unit_price: 0,
      pack_unit: '',
      units_per_pack: 1,
      pack_price: 0,
      allow_unit_sale: true,
      min_threshold: 0,
      max_threshold: null,
    });
  });
});

describe('the barcode rule', () => {
  it.each([
    { text: '', valid: true },
    { text: '   ', valid: true },
    { text: '12345678', valid: true },
    { text: '12345678901234', valid: true },
    { text: '3 400 930 000 120', valid: true },
    { text: ' 3400930\t000120 ', valid: true },
    { text: '1234567', valid: false },
    { text: '123456789012345', valid: false },
    { text: '1234 567', valid: false },
    { text: '34009300A0120', valid: false },
    { text: '3400-9300-0012', valid: false },
  ])('"$text" valid: $valid', ({ text, valid }) => {
    expect(isValidBarcode(text)).toBe(valid);
  });
});

describe('the split preview', () => {
  const stock = { current_stock: 3, unit: 'boîte' };
  it.each([
    { label: 'a number and a unit', perPack: 20, unit: 'comprimé', preview: { packs: 3, packUnit: 'boîte', units: 60, unit: 'comprimé' } },
    { label: 'no unit yet', perPack: 20, unit: '', preview: { packs: 3, packUnit: 'boîte', units: 60, unit: '…' } },
    { label: 'a text of digits', perPack: '12', unit: 'gélule', preview: { packs: 3, packUnit: 'boîte', units: 36, unit: 'gélule' } },
    { label: 'a cleared field', perPack: null, unit: 'comprimé', preview: { packs: 3, packUnit: 'boîte', units: 0, unit: 'comprimé' } },
    { label: 'not a number', perPack: 'x', unit: 'comprimé', preview: { packs: 3, packUnit: 'boîte', units: 0, unit: 'comprimé' } },
    { label: 'a negative number', perPack: -4, unit: 'comprimé', preview: { packs: 3, packUnit: 'boîte', units: 0, unit: 'comprimé' } },
  ])('with $label', ({ perPack, unit, preview }) => {
    expect(splitPreview(stock, perPack, unit)).toEqual(preview);
  });
});

describe('reading the batch from the box', () => {
  beforeEach(() => useLanguage('fr'));

  const typed = { batch_number: 'TYPED-7', expiry_date: new Date(2027, 5, 30) };
  const scan = (part: Partial<MedicationScan>) => ({
    scan: { gtin: '03400930000120', batch_number: '', expiry_date: null, medication: BOXED, ...part },
  });

  it.each([
    { label: 'no code read', result: undefined, outcome: { kind: 'nothing' } },
    { label: 'a code the server could not read', result: { error: 'Code illisible.' }, outcome: { kind: 'error', message: 'Code illisible.' } },
    {
      label: "another medication's code",
      result: scan({ batch_number: 'L1', medication: LOOSE }),
      outcome: { kind: 'error', message: 'Ce code correspond à un autre médicament : Ceftriaxone 1 g.' },
    },
    {
      label: 'a product code alone',
      result: scan({ expiry_date: '' }),
      outcome: { kind: 'error', message: 'Ce code ne contient ni lot ni date de péremption : saisissez-les.' },
    },
    {
      label: 'a batch and an expiry date',
      result: scan({ batch_number: 'B2207', expiry_date: '2028-02-29' }),
      outcome: { kind: 'filled', fields: { batch_number: 'B2207', expiry_date: new Date(2028, 1, 29) } },
    },
    {
      label: 'an expiry date alone, keeping the typed batch',
      result: scan({ expiry_date: '2027-11-30' }),
      outcome: { kind: 'filled', fields: { batch_number: 'TYPED-7', expiry_date: new Date(2027, 10, 30) } },
    },
    {
      label: 'a batch alone, keeping the typed date',
      result: scan({ batch_number: 'B9' }),
      outcome: { kind: 'filled', fields: { batch_number: 'B9', expiry_date: new Date(2027, 5, 30) } },
    },
    {
      label: 'an unknown product with batch data',
      result: scan({ batch_number: 'X1', expiry_date: '2029-01-31', medication: null }),
      outcome: { kind: 'filled', fields: { batch_number: 'X1', expiry_date: new Date(2029, 0, 31) } },
    },
  ])('$label', ({ result, outcome }) => {
    expect(scanBox(BOXED, typed, result)).toEqual(outcome);
  });
});

describe('stock tones', () => {
  const flags = {
    ok: { low_stock_alerted: false, overstock_alerted: false },
    low: { low_stock_alerted: true, overstock_alerted: false },
    over: { low_stock_alerted: false, overstock_alerted: true },
  } as const;

  // The table chip and the record card colour the same status differently, on purpose.
  it.each([
    { status: 'ok', chip: 'success', icon: 'check_circle', card: { label: 'Normal', tone: 'success' } },
    { status: 'low', chip: 'error', icon: 'warning', card: { label: 'Stock bas', tone: 'warning' } },
    { status: 'over', chip: 'warning', icon: 'warning', card: { label: 'Surstock', tone: 'info' } },
  ] as const)('$status: table chip $chip, card $card.tone', ({ status, chip, icon, card }) => {
    useLanguage('fr');
    expect(statusTone(status, STOCK_CHIP_TONES)).toBe(chip);
    expect(stockChipIcon(status)).toBe(icon);
    expect(medicationBadge({ is_active: true, ...flags[status] })).toEqual(card);
  });

  it.each([
    { language: 'fr', label: 'Archivé' },
    { language: 'en', label: 'Archived' },
  ] as const)('an archived card says so in the neutral tone, whatever its stock ($language)', ({ language, label }) => {
    useLanguage(language);
    expect(medicationBadge({ is_active: false, ...flags.low })).toEqual({ label, tone: 'neutral' });
  });
});

describe('the batch receipt', () => {
  const today = new Date(2026, 4, 4, 16, 45);

  it.each([
    {
      label: 'a packaged medication, typed',
      medication: BOXED,
      scan: undefined,
      model: { batch_number: '', expiry_date: null, received_in: 'pack' },
    },
    {
      label: 'a medication without packs',
      medication: LOOSE,
      scan: null,
      model: { batch_number: '', expiry_date: null, received_in: 'unit' },
    },
    {
      label: 'a scanned box with both',
      medication: BOXED,
      scan: { batch_number: 'B2207', expiry_date: '2028-02-29' },
      model: { batch_number: 'B2207', expiry_date: new Date(2028, 1, 29), received_in: 'pack' },
    },
    {
      label: 'a scanned box with a product code alone',
      medication: BOXED,
      scan: { batch_number: '', expiry_date: null },
      model: { batch_number: '', expiry_date: null, received_in: 'pack' },
    },
  ] as const)('starts from $label', ({ medication, scan, model }) => {
    expect(batchModel(medication, scan, today)).toEqual({
      ...model,
      received_date: new Date(2026, 4, 4),
      quantity: 1,
      unit_cost: 0,
      supplier: '',
    });
  });

  it.each([
    { scan: null, holds: false },
    { scan: { batch_number: '', expiry_date: '' }, holds: false },
    { scan: { batch_number: '', expiry_date: null }, holds: false },
    { scan: { batch_number: 'L1', expiry_date: null }, holds: true },
    { scan: { batch_number: '', expiry_date: '2027-01-31' }, holds: true },
  ])('a scan of $scan holds batch data: $holds', ({ scan, holds }) => {
    expect(holdsBatchData(scan)).toBe(holds);
  });

  it('sends the local days as typed, whatever the hour, and the numbers as numbers', () => {
    expect(
      batchBody(BOXED, {
        batch_number: 'PCM-0425',
        expiry_date: new Date(2028, 0, 31, 23, 30),
        received_date: new Date(2026, 4, 4),
        quantity: 12,
        received_in: 'unit',
        unit_cost: 22.5,
        supplier: 'Laborex Sénégal',
      }),
    ).toEqual({
      medication: 4,
      batch_number: 'PCM-0425',
      expiry_date: '2028-01-31',
      received_date: '2026-05-04',
      quantity: 12,
      received_in: 'unit',
      unit_cost: 22.5,
      supplier: 'Laborex Sénégal',
    });
  });

  it.each([
    { packaged: true, fields: ['batch_number', 'received_date', 'expiry_date', 'quantity', 'received_in', 'unit_cost', 'supplier'] },
    { packaged: false, fields: ['batch_number', 'received_date', 'expiry_date', 'quantity', 'unit_cost', 'supplier'] },
  ])('shows server errors under its fields (packaged: $packaged)', ({ packaged, fields }) => {
    expect(batchErrorFields(packaged)).toEqual(fields);
  });
});

describe('the split body', () => {
  it('starts at two units a pack, sold by the unit, and sends the four fields as numbers and texts', () => {
    expect(emptySplitModel()).toEqual({ units_per_pack: 2, unit: '', unit_price: 0, allow_unit_sale: true });
    expect(splitBody({ units_per_pack: 20, unit: 'comprimé', unit_price: 25.5, allow_unit_sale: false })).toEqual({
      units_per_pack: 20,
      unit: 'comprimé',
      unit_price: 25.5,
      allow_unit_sale: false,
    });
  });
});

describe("the medication dialog's server errors", () => {
  it.each([
    { packsShown: true, hidden: [] },
    { packsShown: false, hidden: ['pack_unit', 'pack_price'] },
  ])('go under the catalogue fields but the unit-sale box, pack fields only while shown ($packsShown)', ({ packsShown, hidden }) => {
    const all = ['name', 'barcode', 'unit', 'unit_price', 'units_per_pack', 'pack_unit', 'pack_price', 'min_threshold', 'max_threshold'];
    expect([...medicationErrorFields(packsShown)].sort()).toEqual(all.filter((field) => !hidden.includes(field)).sort());
  });
});

describe('a scan from the list', () => {
  const archived = { ...BOXED, is_active: false };
  const scanOf = (medication: Medication | null): MedicationScan => ({
    gtin: '03400930000120',
    batch_number: 'B1',
    expiry_date: '2028-01-31',
    medication,
  });

  it.each([
    { label: 'no code read', result: undefined, receive: true, step: { kind: 'nothing' } },
    { label: 'an unreadable code', result: { error: 'Code illisible.' }, receive: false, step: { kind: 'error', message: 'Code illisible.' } },
    { label: 'an unknown code', result: { scan: scanOf(null) }, receive: true, step: { kind: 'unknown', scan: scanOf(null) } },
    {
      label: 'receiving an active medication',
      result: { scan: scanOf(BOXED) },
      receive: true,
      step: { kind: 'receive', medication: BOXED, scan: scanOf(BOXED) },
    },
    { label: 'finding an active medication', result: { scan: scanOf(BOXED) }, receive: false, step: { kind: 'edit', medication: BOXED } },
    { label: 'receiving an archived medication', result: { scan: scanOf(archived) }, receive: true, step: { kind: 'edit', medication: archived } },
  ])('$label', ({ result, receive, step }) => {
    expect(listScanStep(result, receive)).toEqual(step);
  });
});
