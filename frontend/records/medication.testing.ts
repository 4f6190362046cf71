// Medications the pharmacy's unit tests share.
import { Medication } from './medication';

/** 20 tablets a box, 45 tablets in stock: two boxes and five tablets. */
export const PARACETAMOL: Medication = {
  id: 4,
  name: 'Paracétamol 500 mg',
  barcode: '3 400 930 000 120',
  unit: 'comprimé',
  unit_price: '25.00',
  pack_unit: 'boîte',
  units_per_pack: 20,
  pack_price: '450.00',
  allow_unit_sale: true,
  min_threshold: 40,
  max_threshold: 2000,
  current_stock: 45,
  is_active: true,
  low_stock_alerted: false,
  overstock_alerted: false,
};

/** Sold as it is, one vial at a time, twelve on the shelf: its packs can only come from the split. */
export const CEFTRIAXONE: Medication = {
  ...PARACETAMOL,
  id: 9,
  name: 'Ceftriaxone 1 g injectable',
  barcode: '',
  unit: 'flacon',
  unit_price: '1500.00',
  pack_unit: '',
  units_per_pack: 1,
  pack_price: '0.00',
  min_threshold: 10,
  max_threshold: null,
  current_stock: 12,
};
