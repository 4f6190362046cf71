import { HttpTestingController } from '@angular/common/http/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { Medication, MedicationFormData } from '../../../records/medication';
import { CEFTRIAXONE } from '../../../records/medication.testing';
import { MEDICATIONS_URL, medicationUrl } from '../../data/medication.service';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';
import { BAD_REQUEST, openDialog, settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { MedicationForm } from './medication-form';

const SCAN_URL = `${MEDICATIONS_URL}scan/`;

const LABEL = {
  name: 'Nom du médicament',
  barcode: 'Code-barres de la boîte (facultatif)',
  unit: 'Unité de base',
  unitPrice: 'Prix unitaire',
  perPack: 'Unités par conditionnement',
  packUnit: 'Nom du conditionnement',
  packPrice: 'Prix du conditionnement',
  min: 'Seuil minimal',
  max: 'Seuil maximal',
};

describe('MedicationForm', () => {
  let http: HttpTestingController;

  afterEach(() => {
    http.verify();
    localStorage.clear();
  });

  /** `codeRead`: what the scan dialog hands back (undefined: closed without a code). */
  async function open(data: MedicationFormData, options: { codeRead?: string; currency?: string } = {}) {
    const dialog = await openDialog(
      MedicationForm,
      data,
      [{ provide: BarcodeScanner, useValue: { scan: () => Promise.resolve(options.codeRead) } }],
      options.currency,
    );
    http = dialog.http;
    return {
      ...dialog,
      async load(medication: Medication) {
        http.expectOne(medicationUrl(medication.id)).flush(medication);
        await settle(dialog.fixture);
      },
    };
  }

  describe('opening', () => {
    it('a new medication from a scanned code has the code as its barcode, the defaults, and no request', async () => {
      const dialog = await open({ barcode: '6001234567890' });
      http.expectNone(() => true);
      expect(dialog.view.text('h2')).toBe('Nouveau médicament');
      expect(dialog.view.input(LABEL.barcode)?.value).toBe('6001234567890');
      expect(dialog.view.input(LABEL.perPack)?.value).toBe('1');
      // One unit a pack: no pack fields.
      expect(dialog.view.field(LABEL.packUnit)).toBeNull();
      expect(dialog.view.field(LABEL.packPrice)).toBeNull();
      expect(dialog.view.hintUnder(LABEL.max)).toBe('vide = pas de plafond');
    });

    it.each([
      { currency: undefined, symbol: 'F CFA' },
      { currency: 'GNF', symbol: 'FG' },
    ])('shows the clinic currency $currency after the price fields as $symbol', async ({ currency, symbol }) => {
      const dialog = await open(null, { currency });
      expect(dialog.view.field(LABEL.unitPrice)?.querySelector('.currency-suffix')?.textContent?.trim()).toBe(symbol);
    });

    it('an archived medication only says it is read-only, with no form and no Save', async () => {
      const dialog = await open({ id: '9' });
      await dialog.load({ ...CEFTRIAXONE, is_active: false });
      expect(dialog.view.text('h2')).toBe('Modifier le médicament');
      expect(dialog.view.text('.read-only')).toContain('Ce médicament est archivé et en lecture seule. Restaurez-le avant de le modifier.');
      expect(dialog.view.element.querySelectorAll('mat-form-field').length).toBe(0);
      expect(dialog.view.element.querySelector('app-submit-button')).toBeNull();
    });
  });

  describe('packaging', () => {
    it('with stock counted per unit, the pack size is read-only and points to the split', async () => {
      const dialog = await open({ id: '9' });
      await dialog.load(CEFTRIAXONE);
      expect(dialog.view.input(LABEL.perPack)?.readOnly).toBe(true);
      expect(dialog.view.hintUnder(LABEL.perPack)).toBe('Stock déjà compté par flacon : utilisez « Détailler le stock »');
    });

    it('with no stock yet, packs may be set here: their fields and rule come and go with the pack size', async () => {
      const dialog = await open({ id: '9' });
      await dialog.load({ ...CEFTRIAXONE, current_stock: 0 });
      expect(dialog.view.input(LABEL.perPack)?.readOnly).toBe(false);
      expect(dialog.view.hintUnder(LABEL.perPack)).toBe('1 = vendu tel quel');

      await dialog.view.type(LABEL.perPack, '10');
      expect(dialog.view.field(LABEL.packUnit)).not.toBeNull();
      expect(dialog.view.field(LABEL.packPrice)).not.toBeNull();
      await dialog.save();
      http.expectNone(medicationUrl(9));
      expect(dialog.view.errorUnder(LABEL.packUnit)).toBe('Indiquez le nom du conditionnement (ex. boîte)');

      // Back to one unit a pack: the pack name is no longer asked for.
      await dialog.view.type(LABEL.perPack, '1');
      expect(dialog.view.field(LABEL.packUnit)).toBeNull();
      await dialog.save();
      expect(http.expectOne(medicationUrl(9)).request.body).toMatchObject({ units_per_pack: 1, pack_unit: '' });
    });

    it('names the base unit in the minimum hint once one is typed', async () => {
      const dialog = await open(null);
      expect(dialog.view.hintUnder(LABEL.min)).toBe("0 = pas d'alerte");
      await dialog.view.type(LABEL.unit, 'comprimé');
      expect(dialog.view.hintUnder(LABEL.min)).toBe("0 = pas d'alerte · en comprimé");
    });
  });

  describe('the barcode scan button', () => {
    it.each([
      { label: 'nothing read', codeRead: undefined, answer: null, barcode: '', error: null },
      { label: 'the product code the server reads', codeRead: '\u001d0103400930000120\u001d10B1', answer: 'ok', barcode: '03400930000120', error: null },
      { label: 'the code as read when the server cannot read it', codeRead: 'ABC-12', answer: 'fails', barcode: 'ABC-12', error: 'Code-barres invalide : 8 à 14 chiffres' },
    ] as const)('fills in $label, its rule shown at once', async ({ codeRead, answer, barcode, error }) => {
      const dialog = await open(null, { codeRead });
      await dialog.view.click('button.scan-barcode');
      if (answer !== null) {
        const request = http.expectOne((r) => r.url === SCAN_URL);
        expect(request.request.params.get('code')).toBe(codeRead);
        if (answer === 'ok') {
          request.flush({ gtin: '03400930000120', batch_number: 'B1', expiry_date: null, medication: null });
        } else {
          request.flush({ code: 'invalid_code', message: 'Code non reconnu.', field: 'code' }, BAD_REQUEST);
        }
        await settle(dialog.fixture);
      }
      expect(dialog.view.input(LABEL.barcode)?.value).toBe(barcode);
      expect(dialog.view.errorUnder(LABEL.barcode)).toBe(error);
    });
  });

  describe('saving', () => {
    it('creates with the ten catalogue fields: the barcode with its spaces, a cleared maximum as null', async () => {
      const dialog = await open(null);
      await dialog.view.type(LABEL.name, 'Paracétamol 500 mg');
      await dialog.view.type(LABEL.barcode, '3 400 930 000 120');
      await dialog.view.type(LABEL.unit, 'comprimé');
      await dialog.view.type(LABEL.unitPrice, '25');
      await dialog.view.type(LABEL.perPack, '20');
      await dialog.view.type(LABEL.packUnit, 'boîte');
      await dialog.view.type(LABEL.packPrice, '450');
      await dialog.view.type(LABEL.min, '40');
      await dialog.view.type(LABEL.max, '100');
      await dialog.view.type(LABEL.max, '');
      await dialog.save();

      const request = http.expectOne(MEDICATIONS_URL);
      expect(request.request.method).toBe('POST');
      expect(request.request.body).toEqual({
        name: 'Paracétamol 500 mg',
        barcode: '3 400 930 000 120',
        unit: 'comprimé',
        unit_price: 25,
        pack_unit: 'boîte',
        units_per_pack: 20,
        pack_price: 450,
        allow_unit_sale: true,
        min_threshold: 40,
        max_threshold: null,
      });
      request.flush({ ...CEFTRIAXONE, id: 30 });
      await settle(dialog.fixture);
      expect(dialog.notices).toEqual(['Médicament enregistré avec succès.']);
      expect(dialog.closedWith).toEqual([true]);
    });

    it('updates an edited medication and closes with true; the close button and Cancel close with false', async () => {
      const dialog = await open({ id: '9' });
      await dialog.load(CEFTRIAXONE);
      await dialog.view.type(LABEL.min, '20');
      await dialog.save();
      const request = http.expectOne(medicationUrl(9));
      expect(request.request.method).toBe('PATCH');
      expect(request.request.body).toMatchObject({ min_threshold: 20, max_threshold: null, barcode: '' });
      request.flush(CEFTRIAXONE);
      await settle(dialog.fixture);
      expect(dialog.closedWith).toEqual([true]);

      await dialog.view.click('button.close');
      await dialog.view.click('button.cancel');
      expect(dialog.closedWith).toEqual([true, false, false]);
    });

    it('sends nothing while a rule fails', async () => {
      const dialog = await open(null);
      await dialog.view.type(LABEL.name, 'Fer + acide folique');
      await dialog.view.type(LABEL.unit, 'comprimé');
      await dialog.view.type(LABEL.min, '10');
      await dialog.view.type(LABEL.max, '5');
      await dialog.save();
      http.expectNone(MEDICATIONS_URL);
      expect(dialog.view.errorUnder(LABEL.max)).toBe('Le seuil maximal doit être supérieur ou égal au seuil minimal');
      expect(dialog.closedWith).toEqual([]);
    });
  });

  describe('a refusal of the server', () => {
    it.each([
      { field: 'barcode', packs: false, under: LABEL.barcode },
      { field: 'units_per_pack', packs: false, under: LABEL.perPack },
      { field: 'max_threshold', packs: false, under: LABEL.max },
      { field: 'pack_unit', packs: true, under: LABEL.packUnit },
      // Hidden at one unit a pack: said where it is seen.
      { field: 'pack_unit', packs: false, under: null },
      { field: 'allow_unit_sale', packs: true, under: null },
      { field: null, packs: false, under: null },
    ])('naming $field (packs shown: $packs) shows under $under, else in the form line', async ({ field, packs, under }) => {
      const dialog = await open({ id: '9' });
      await dialog.load({ ...CEFTRIAXONE, current_stock: 0, ...(packs ? { units_per_pack: 10, pack_unit: 'boîte' } : {}) });
      await dialog.save();
      const message = 'Ce code-barres est déjà celui de « Ceftriaxone 1 g ».';
      http.expectOne(medicationUrl(9)).flush({ code: 'refused', message, field }, BAD_REQUEST);
      await settle(dialog.fixture);

      expect(dialog.view.shownError(under)).toBe(message);
      if (under !== null) {
        expect(dialog.view.alert()).toBeNull();
      }
      expect(dialog.closedWith).toEqual([]);
    });

    it("without a message of its own, opens with the dialog's context", async () => {
      const dialog = await open({ id: '9' });
      await dialog.load(CEFTRIAXONE);
      await dialog.save();
      http.expectOne(medicationUrl(9)).flush(null, { status: 500, statusText: 'Server Error' });
      await settle(dialog.fixture);
      expect(dialog.view.alert()).toMatch(/^Impossible d'enregistrer ce médicament\. .*\(erreur 500\)\.$/);
    });
  });
});
