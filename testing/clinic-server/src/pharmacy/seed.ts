/**
 * The demo clinic's pharmacy: a catalogue of the medications a West-African
 * clinic keeps, with their batches, and, on request, thousands more for
 * benchmarks. Prices in XOF.
 */
import type { Medication, MedicationData, ReceivedIn, StockBatch } from '../model/pharmacy.ts';
import { addBatch, refreshAlerts, stockByMedication, toBaseUnits } from './medications.ts';

/** A product code with its check digit computed, so that any barcode writer draws it. */
export function withCheckDigit(body: string): string {
  let sum = 0;
  for (let i = 0; i < body.length; i += 1) {
    // From the right: the digit next to the check digit weighs 3.
    sum += Number(body[body.length - 1 - i]) * (i % 2 === 0 ? 3 : 1);
  }
  return `${body}${(10 - (sum % 10)) % 10}`;
}

/** A 13-digit code written in groups, as some labels print it: "3 400 930 000 120". */
function spaced(code: string): string {
  return `${code[0]} ${code.slice(1, 4)} ${code.slice(4, 7)} ${code.slice(7, 10)} ${code.slice(10)}`;
}

type Packaging = [pack_unit: string, units_per_pack: number, pack_price: number] | null;

type DemoBatch = [
  batch_number: string,
  received_date: string,
  expiry_date: string,
  quantity: number,
  received_in: ReceivedIn,
  unit_cost: number,
  supplier: string,
  /**
   * Base units in stock before the demo invoices are issued (they sell some);
   * the whole receipt when left out.
   */
  remaining?: number,
];

interface DemoMedication {
  name: string;
  barcode: string;
  unit: string;
  unit_price: number;
  packaging: Packaging;
  allow_unit_sale?: boolean;
  min: number;
  max: number | null;
  archived?: boolean;
  batches: DemoBatch[];
}

const PNA = "PNA — Pharmacie nationale d'approvisionnement";
const LABOREX = 'Laborex Sénégal';
const SODIPHARM = 'Sodipharm';
const COPHARMED = 'Copharmed';
const UBIPHARM = 'Ubipharm Côte d’Ivoire';

/**
 * The demo catalogue. Between them: packaged and loose medications, low and
 * over stock, an archived one, loose ones with stock (to split) and without,
 * one with nothing in stock, barcodes with blanks, without blanks and none.
 */
const DEMO_MEDICATIONS: DemoMedication[] = [
  {
    name: 'Paracétamol 500 mg',
    barcode: withCheckDigit('340093000012'),
    unit: 'comprimé',
    unit_price: 25,
    packaging: ['boîte', 20, 450],
    min: 200,
    max: 4000,
    batches: [
      ['PA2409', '2026-01-12', '2028-08-31', 60, 'pack', 380, LABOREX, 815],
      ['PA2502', '2026-04-03', '2029-01-31', 40, 'pack', 390, PNA],
    ],
  },
  {
    name: 'Amoxicilline 500 mg',
    barcode: spaced(withCheckDigit('340093640442')),
    unit: 'gélule',
    unit_price: 60,
    packaging: ['boîte', 12, 650],
    allow_unit_sale: false,
    min: 120,
    max: 1200,
    batches: [['AMX-2291', '2026-02-20', '2027-11-30', 30, 'pack', 480, SODIPHARM, 324]],
  },
  {
    name: 'Artéméther/Luméfantrine 20/120 mg',
    barcode: withCheckDigit('615000451230'),
    unit: 'comprimé',
    unit_price: 110,
    packaging: ['plaquette', 24, 2400],
    allow_unit_sale: false,
    min: 480,
    max: 2400,
    // Below its minimum: the rainy season emptied the shelves.
    batches: [['AL-24117', '2025-11-04', '2027-04-30', 20, 'pack', 1900, PNA, 168]],
  },
  {
    name: 'Métronidazole 250 mg',
    barcode: withCheckDigit('340093565401'),
    unit: 'comprimé',
    unit_price: 20,
    packaging: ['boîte', 20, 350],
    min: 100,
    max: 600,
    // Above its ceiling: a double delivery.
    batches: [
      ['MTZ-118', '2026-03-10', '2028-02-29', 25, 'pack', 260, COPHARMED],
      ['MTZ-121', '2026-03-24', '2028-05-31', 25, 'pack', 260, COPHARMED],
    ],
  },
  {
    name: 'Ceftriaxone 1 g injectable',
    barcode: withCheckDigit('340095622771'),
    unit: 'flacon',
    unit_price: 1500,
    packaging: null,
    min: 20,
    max: 200,
    batches: [['CFX-5520', '2026-02-02', '2027-09-30', 80, 'unit', 1100, LABOREX, 64]],
  },
  {
    name: 'Sels de réhydratation orale (SRO)',
    barcode: withCheckDigit('6180452'),
    unit: 'sachet',
    unit_price: 150,
    packaging: null,
    min: 100,
    max: null,
    batches: [['SRO-0931', '2026-01-30', '2028-12-31', 500, 'unit', 90, PNA, 435]],
  },
  {
    name: 'Sérum glucosé 5 % 500 ml',
    barcode: spaced(withCheckDigit('618000233015')),
    unit: 'poche',
    unit_price: 900,
    packaging: null,
    min: 30,
    max: 150,
    // Over the ceiling as well, loose.
    batches: [['SG5-772', '2026-04-14', '2028-03-31', 180, 'unit', 600, SODIPHARM]],
  },
  {
    name: 'Ringer lactate 500 ml',
    barcode: withCheckDigit('618000233022'),
    unit: 'poche',
    unit_price: 1000,
    packaging: null,
    min: 30,
    max: 150,
    batches: [['RL-3307', '2026-04-14', '2028-06-30', 60, 'unit', 700, SODIPHARM, 41]],
  },
  {
    // Counted per box so far: the candidate for a split into tablets.
    name: 'Ibuprofène 400 mg',
    barcode: withCheckDigit('340093397281'),
    unit: 'boîte',
    unit_price: 900,
    packaging: null,
    min: 10,
    max: 120,
    batches: [['IBU-4410', '2026-02-27', '2028-10-31', 36, 'unit', 650, LABOREX, 33]],
  },
  {
    name: 'Cotrimoxazole 480 mg',
    barcode: withCheckDigit('615000452015'),
    unit: 'comprimé',
    unit_price: 15,
    packaging: ['boîte', 100, 1200],
    min: 300,
    max: 3000,
    batches: [['CTX-0077', '2026-01-08', '2027-12-31', 10, 'pack', 950, PNA, 640]],
  },
  {
    name: 'Fer + acide folique',
    barcode: '',
    unit: 'comprimé',
    unit_price: 10,
    packaging: ['boîte', 30, 250],
    min: 180,
    max: 1500,
    batches: [['FAF-2231', '2026-03-01', '2028-01-31', 20, 'pack', 180, PNA, 580]],
  },
  {
    name: 'Quinine 300 mg injectable',
    barcode: withCheckDigit('618000245605'),
    unit: 'ampoule',
    unit_price: 400,
    packaging: ['boîte', 10, 3800],
    min: 50,
    max: 300,
    batches: [['QNN-508', '2026-02-11', '2027-08-31', 12, 'pack', 3000, UBIPHARM, 88]],
  },
  {
    name: 'Oméprazole 20 mg',
    barcode: spaced(withCheckDigit('340093525201')),
    unit: 'gélule',
    unit_price: 75,
    packaging: ['boîte', 14, 950],
    min: 56,
    max: 700,
    batches: [['OMZ-1290', '2026-03-18', '2028-09-30', 15, 'pack', 720, COPHARMED, 199]],
  },
  {
    name: 'Metformine 850 mg',
    barcode: withCheckDigit('340093466902'),
    unit: 'comprimé',
    unit_price: 30,
    packaging: ['boîte', 30, 800],
    min: 180,
    max: 1800,
    batches: [['MET-3345', '2026-01-22', '2028-04-30', 25, 'pack', 600, LABOREX, 720]],
  },
  {
    name: 'Amlodipine 5 mg',
    barcode: withCheckDigit('340093678902'),
    unit: 'comprimé',
    unit_price: 45,
    packaging: ['boîte', 30, 1200],
    min: 90,
    max: 900,
    // Low: 60 tablets left for a minimum of 90.
    batches: [['AML-0904', '2026-02-05', '2028-07-31', 3, 'pack', 900, SODIPHARM, 60]],
  },
  {
    name: 'Insuline rapide 100 UI/ml',
    barcode: withCheckDigit('340095871234'),
    unit: 'flacon',
    unit_price: 6500,
    packaging: null,
    min: 5,
    max: 40,
    // Nothing left: every vial of the last batch was sold.
    batches: [['INS-7781', '2025-12-02', '2026-11-30', 10, 'unit', 5200, UBIPHARM, 0]],
  },
  {
    name: 'Diclofénac 75 mg injectable',
    barcode: withCheckDigit('618000267706'),
    unit: 'ampoule',
    unit_price: 250,
    packaging: ['boîte', 5, 1100],
    min: 0,
    max: null,
    batches: [['DCF-612', '2026-03-27', '2028-02-29', 8, 'pack', 850, COPHARMED, 28]],
  },
  {
    name: 'Gentamicine 80 mg injectable',
    barcode: '',
    unit: 'ampoule',
    unit_price: 300,
    packaging: null,
    min: 20,
    max: 200,
    batches: [['GEN-2015', '2026-01-19', '2027-10-31', 100, 'unit', 210, PNA, 57]],
  },
  {
    name: 'Albendazole 400 mg',
    barcode: withCheckDigit('615000453012'),
    unit: 'comprimé',
    unit_price: 150,
    packaging: null,
    min: 0,
    max: null,
    batches: [['ALB-330', '2026-04-08', '2029-03-31', 200, 'unit', 90, PNA, 150]],
  },
  {
    name: 'Salbutamol 100 µg inhalateur',
    barcode: withCheckDigit('340093321408'),
    unit: 'inhalateur',
    unit_price: 3500,
    packaging: null,
    min: 5,
    max: 30,
    batches: [['SAL-9012', '2026-02-17', '2027-07-31', 12, 'unit', 2600, LABOREX, 9]],
  },
  {
    name: 'Chloroquine 100 mg',
    barcode: withCheckDigit('615000400012'),
    unit: 'comprimé',
    unit_price: 10,
    packaging: ['boîte', 100, 900],
    min: 0,
    max: null,
    // No longer given for malaria here: archived, its last batch kept.
    archived: true,
    batches: [['CHQ-1102', '2024-06-10', '2026-05-31', 5, 'pack', 700, PNA, 140]],
  },
  {
    name: 'Vitamine A 200 000 UI',
    barcode: withCheckDigit('618000291107'),
    unit: 'capsule',
    unit_price: 50,
    packaging: ['flacon', 100, 4500],
    min: 100,
    max: 1000,
    batches: [],
  },
  {
    name: 'Compresses stériles 10 × 10 cm',
    barcode: '',
    unit: 'paquet',
    unit_price: 500,
    packaging: null,
    min: 0,
    max: null,
    // Loose and never received: a split is possible, no stock to convert.
    batches: [],
  },
  {
    name: 'Doxycycline 100 mg',
    barcode: withCheckDigit('340093554307'),
    unit: 'comprimé',
    unit_price: 40,
    packaging: ['boîte', 10, 380],
    min: 50,
    max: 500,
    batches: [
      ['DOX-101', '2025-10-21', '2026-12-31', 10, 'pack', 290, UBIPHARM, 20],
      ['DOX-117', '2026-03-30', '2028-11-30', 20, 'pack', 300, UBIPHARM],
    ],
  },
  {
    name: 'Paracétamol 120 mg/5 ml sirop',
    barcode: spaced(withCheckDigit('340093390104')),
    unit: 'flacon',
    unit_price: 1200,
    packaging: null,
    min: 10,
    max: 80,
    batches: [['PSI-552', '2026-02-24', '2027-06-30', 48, 'unit', 850, SODIPHARM, 35]],
  },
];

function money(amount: number): string {
  return amount.toFixed(2);
}

const MOLECULES: [name: string, unit: string, pack: string, perPack: number, unitPrice: number][] = [
  ['Amoxicilline', 'gélule', 'boîte', 12, 60],
  ['Azithromycine', 'comprimé', 'boîte', 6, 250],
  ['Ciprofloxacine', 'comprimé', 'boîte', 10, 120],
  ['Cétirizine', 'comprimé', 'boîte', 15, 35],
  ['Furosémide', 'comprimé', 'boîte', 20, 25],
  ['Hydrochlorothiazide', 'comprimé', 'boîte', 30, 20],
  ['Losartan', 'comprimé', 'boîte', 28, 70],
  ['Prednisolone', 'comprimé', 'boîte', 20, 40],
  ['Fluconazole', 'gélule', 'boîte', 7, 150],
  ['Nifédipine', 'comprimé', 'boîte', 30, 35],
  ['Captopril', 'comprimé', 'boîte', 30, 20],
  ['Tramadol', 'gélule', 'boîte', 10, 90],
  ['Glibenclamide', 'comprimé', 'boîte', 30, 15],
  ['Érythromycine', 'comprimé', 'boîte', 16, 80],
  ['Phloroglucinol', 'comprimé', 'boîte', 10, 60],
  ['Lopéramide', 'gélule', 'boîte', 20, 30],
];
const STRENGTHS = ['5 mg', '10 mg', '20 mg', '25 mg', '40 mg', '50 mg', '80 mg', '100 mg', '200 mg', '250 mg', '400 mg', '500 mg'];
const MAKERS = ['Sanofi', 'Pharmivoire', 'Teranga Pharma', 'Cinpharm', 'Medis', 'Biogaran', 'Sahel Générique', 'Exphar'];
const SUPPLIERS = [PNA, LABOREX, SODIPHARM, COPHARMED, UBIPHARM];

/**
 * The demo catalogue, then generated medications until `count` exist (no
 * more than the demo ones when `count` is smaller). Generated ones are the
 * same on every start, so benchmark runs compare; each is packaged, has one
 * batch and a barcode of its own.
 */
export function seedMedications(clinic: number, count = 0): MedicationData {
  const medications = new Map<number, Medication>();
  const batches = new Map<number, StockBatch>();
  const created_at = '2025-09-01T08:00:00.000Z';

  const addDemoBatch = (medication: Medication, demo: DemoBatch) => {
    const [batch_number, received_date, expiry_date, quantity, received_in, unit_cost, supplier, remaining] = demo;
    addBatch(batches, medication, {
      batch_number,
      expiry_date,
      received_date,
      quantity,
      received_in,
      unit_cost: money(unit_cost),
      supplier,
      remaining: remaining ?? toBaseUnits(medication, quantity, received_in),
    });
  };

  for (const demo of DEMO_MEDICATIONS) {
    const id = medications.size + 1;
    const [pack_unit, units_per_pack, pack_price] = demo.packaging ?? ['', 1, 0];
    const medication: Medication = {
      id,
      clinic,
      name: demo.name,
      barcode: demo.barcode,
      unit: demo.unit,
      unit_price: money(demo.unit_price),
      pack_unit,
      units_per_pack,
      pack_price: money(pack_price),
      allow_unit_sale: demo.allow_unit_sale ?? true,
      min_threshold: demo.min,
      max_threshold: demo.max,
      is_active: !demo.archived,
      low_stock_alerted: false,
      overstock_alerted: false,
      created_at,
    };
    medications.set(id, medication);
    for (const batch of demo.batches) addDemoBatch(medication, batch);
  }

  for (let n = 0; medications.size < count; n += 1) {
    const [molecule, unit, pack_unit, units_per_pack, unitPrice] = MOLECULES[n % MOLECULES.length]!;
    const strength = STRENGTHS[Math.floor(n / MOLECULES.length) % STRENGTHS.length]!;
    const maker = MAKERS[Math.floor(n / (MOLECULES.length * STRENGTHS.length)) % MAKERS.length]!;
    const series = Math.floor(n / (MOLECULES.length * STRENGTHS.length * MAKERS.length));
    const id = medications.size + 1;
    const medication: Medication = {
      id,
      clinic,
      name: `${molecule} ${strength} ${maker}${series > 0 ? ` (${series + 1})` : ''}`,
      // 2 + eleven digits of the sequence: codes of the shop's own range, never a demo one's.
      barcode: withCheckDigit(`2${String(n).padStart(11, '0')}`),
      unit,
      unit_price: money(unitPrice),
      pack_unit,
      units_per_pack,
      pack_price: money(unitPrice * units_per_pack * 0.9),
      allow_unit_sale: n % 3 !== 0,
      min_threshold: units_per_pack * 5,
      max_threshold: n % 4 === 0 ? null : units_per_pack * 60,
      is_active: n % 29 !== 0,
      low_stock_alerted: false,
      overstock_alerted: false,
      created_at,
    };
    medications.set(id, medication);
    // 0 to 70 packs, so some are low and some over.
    const packs = (n * 37) % 71;
    const month = String(1 + (n % 12)).padStart(2, '0');
    addDemoBatch(medication, [`G${String(n).padStart(5, '0')}`, '2026-02-01', `2028-${month}-28`, packs, 'pack', Math.round(unitPrice * units_per_pack * 0.7), SUPPLIERS[n % SUPPLIERS.length]!]);
  }

  const stock = stockByMedication(batches.values());
  for (const medication of medications.values()) refreshAlerts(medication, stock.get(medication.id) ?? 0);
  return { medications, batches, medicationSplits: [] };
}
