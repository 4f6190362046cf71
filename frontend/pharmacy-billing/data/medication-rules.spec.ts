import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { FieldTree, form } from '@angular/forms/signals';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { BatchModel, MedicationModel, SplitModel, emptyMedicationModel, emptySplitModel } from '../../records/medication';
import { batchRules, medicationRules, splitRules } from './medication-rules';

beforeEach(() => {
  TestBed.configureTestingModule({
    providers: [provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
  });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(fr, 'fr');
  transloco.setActiveLang('fr');
});

/** Each field's first message, for the fields that fail. */
function failures<T extends object>(model: T, rules: (path: never) => void): Record<string, string> {
  const tree = TestBed.runInInjectionContext(() => form(signal(model), rules as never)) as unknown as Record<string, FieldTree<unknown>>;
  const messages: Record<string, string> = {};
  for (const key of Object.keys(model)) {
    const first = tree[key]!().errors()[0];
    if (first) {
      messages[key] = first.message ?? first.kind;
    }
  }
  return messages;
}

const VALID: MedicationModel = { ...emptyMedicationModel(), name: 'Paracétamol 500 mg', unit: 'comprimé' };

describe('the medication rules', () => {
  it.each<{ label: string; change: Partial<MedicationModel>; errors: Record<string, string> }>([
    { label: 'a valid new medication', change: {}, errors: {} },
    {
      label: 'an empty form',
      change: { name: '', unit: '' },
      errors: { name: 'Nom du médicament requis', unit: 'Unité requise (ex. boîte, comprimé, flacon)' },
    },
    {
      label: 'names too long',
      change: { name: 'x'.repeat(201), unit: 'u'.repeat(51) },
      errors: { name: 'Nom trop long (200 caractères maximum)', unit: 'Unité trop longue (50 caractères maximum)' },
    },
    { label: 'names at their longest', change: { name: 'x'.repeat(200), unit: 'u'.repeat(50) }, errors: {} },
    { label: 'a spaced barcode of 13 digits', change: { barcode: '3 400 930 000 120' }, errors: {} },
    { label: 'a barcode of 7 digits', change: { barcode: '1234567' }, errors: { barcode: 'Code-barres invalide : 8 à 14 chiffres' } },
    { label: 'a barcode with a letter', change: { barcode: '340093000012A' }, errors: { barcode: 'Code-barres invalide : 8 à 14 chiffres' } },
    { label: 'a negative unit price', change: { unit_price: -1 }, errors: { unit_price: 'Le prix ne peut pas être négatif' } },
    { label: 'no units per pack', change: { units_per_pack: null }, errors: { units_per_pack: 'Au moins 1 unité par conditionnement' } },
    { label: 'zero units per pack', change: { units_per_pack: 0 }, errors: { units_per_pack: 'Au moins 1 unité par conditionnement' } },
    {
      label: 'packs without a name, at a negative price',
      change: { units_per_pack: 20, pack_unit: '  ', pack_price: -5 },
      errors: { pack_unit: 'Indiquez le nom du conditionnement (ex. boîte)', pack_price: 'Le prix ne peut pas être négatif' },
    },
    { label: 'pack fields left behind at one unit a pack', change: { units_per_pack: 1, pack_unit: '', pack_price: -5 }, errors: {} },
    { label: 'named packs', change: { units_per_pack: 20, pack_unit: 'boîte', pack_price: 450 }, errors: {} },
    { label: 'a negative minimum', change: { min_threshold: -1 }, errors: { min_threshold: 'Le seuil minimal ne peut pas être négatif' } },
    {
      label: 'a negative maximum',
      change: { max_threshold: -1 },
      errors: { max_threshold: 'Le seuil maximal ne peut pas être négatif' },
    },
    {
      label: 'a maximum below the minimum',
      change: { min_threshold: 10, max_threshold: 5 },
      errors: { max_threshold: 'Le seuil maximal doit être supérieur ou égal au seuil minimal' },
    },
    { label: 'a maximum equal to the minimum', change: { min_threshold: 10, max_threshold: 10 }, errors: {} },
    { label: 'a cleared maximum', change: { min_threshold: 10, max_threshold: null }, errors: {} },
    { label: 'a maximum given as the empty text', change: { min_threshold: 10, max_threshold: '' }, errors: {} },
    { label: 'a maximum of 0 under a cleared minimum', change: { min_threshold: null, max_threshold: 0 }, errors: {} },
  ])('$label', ({ change, errors }) => {
    expect(failures({ ...VALID, ...change }, medicationRules)).toEqual(errors);
  });
});

describe('the split rules', () => {
  const valid: SplitModel = { ...emptySplitModel(), unit: 'comprimé' };

  it.each<{ label: string; change: Partial<SplitModel>; errors: Record<string, string> }>([
    { label: 'two units of a named unit', change: {}, errors: {} },
    { label: 'one unit a pack', change: { units_per_pack: 1 }, errors: { units_per_pack: 'Au moins 2 unités' } },
    { label: 'a cleared count', change: { units_per_pack: null }, errors: { units_per_pack: 'Au moins 2 unités' } },
    { label: 'no new unit', change: { unit: '' }, errors: { unit: 'Unité requise (ex. boîte, comprimé, flacon)' } },
    { label: 'a new unit too long', change: { unit: 'u'.repeat(51) }, errors: { unit: 'Unité trop longue (50 caractères maximum)' } },
    { label: 'a negative price', change: { unit_price: -0.01 }, errors: { unit_price: 'Le prix ne peut pas être négatif' } },
  ])('$label', ({ change, errors }) => {
    expect(failures({ ...valid, ...change }, splitRules)).toEqual(errors);
  });
});

describe('the batch rules', () => {
  const valid: BatchModel = {
    batch_number: 'PCM-0425',
    expiry_date: new Date(2028, 0, 31),
    received_date: new Date(2026, 4, 4),
    quantity: 1,
    received_in: 'pack',
    unit_cost: 0,
    supplier: '',
  };

  it.each<{ label: string; change: Partial<BatchModel>; errors: Record<string, string> }>([
    { label: 'a whole receipt, no supplier', change: {}, errors: {} },
    {
      label: 'nothing typed',
      change: { batch_number: '', expiry_date: null, received_date: null, quantity: null },
      errors: {
        batch_number: 'Numéro de lot requis',
        expiry_date: 'Date de péremption requise',
        received_date: 'Date de réception requise',
        quantity: 'Quantité requise',
      },
    },
    { label: 'a quantity of 0', change: { quantity: 0 }, errors: { quantity: 'La quantité doit être au moins 1' } },
    { label: 'a negative cost', change: { unit_cost: -1 }, errors: { unit_cost: 'Le coût ne peut pas être négatif' } },
  ])('$label', ({ change, errors }) => {
    expect(failures({ ...valid, ...change }, batchRules)).toEqual(errors);
  });
});
