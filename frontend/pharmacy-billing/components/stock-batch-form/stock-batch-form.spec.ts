import { HttpTestingController } from '@angular/common/http/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { Medication, MedicationScan, MedicationScanResult } from '../../../records/medication';
import { PARACETAMOL } from '../../../records/medication.testing';
import { BATCHES_URL } from '../../data/medication.service';
import { MedicationScanner } from '../medication-scanner/medication-scanner';
import { BAD_REQUEST, openDialog, settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { StockBatchForm, StockBatchFormData } from './stock-batch-form';

const SRO: Medication = { ...PARACETAMOL, id: 6, name: 'Sels de réhydratation orale (SRO)', unit: 'sachet', pack_unit: '', units_per_pack: 1 };

const LABEL = {
  number: 'Numéro de lot',
  received: 'Date de réception',
  expiry: "Date de péremption",
  quantity: 'Quantité reçue',
  receivedIn: 'Reçu par',
  supplier: 'Fournisseur (facultatif)',
};

function scanOf(part: Partial<MedicationScan>): MedicationScan {
  return { gtin: '03400930000120', batch_number: '', expiry_date: null, medication: PARACETAMOL, ...part };
}

describe('StockBatchForm', () => {
  let http: HttpTestingController;

  afterEach(() => {
    http.verify();
    localStorage.clear();
  });

  /** `boxReads`: what each press of "read the box" gets from the scanner, in turn. */
  async function open(data: StockBatchFormData, boxReads: (MedicationScanResult | undefined)[] = []) {
    const scanner = { scan: () => Promise.resolve(boxReads.shift()) };
    const dialog = await openDialog(StockBatchForm, data, [{ provide: MedicationScanner, useValue: scanner }]);
    http = dialog.http;
    const view = dialog.view;
    return {
      ...dialog,
      /** The scan line: its error, else its message. */
      scanLine: () => view.text('.scan-error span') ?? view.text('.scan-message span'),
      readBox: () => view.click('button.read-box'),
    };
  }

  it('starts today with one pack, received in packs, the title naming the medication', async () => {
    const dialog = await open({ medication: PARACETAMOL });
    const today = new Date();
    expect(dialog.view.text('h2')).toBe('Réceptionner un lot — Paracétamol 500 mg');
    expect(dialog.view.input(LABEL.received)?.value).toBe(
      `${String(today.getDate()).padStart(2, '0')}/${String(today.getMonth() + 1).padStart(2, '0')}/${today.getFullYear()}`,
    );
    expect(dialog.view.input(LABEL.quantity)?.value).toBe('1');
    expect(dialog.view.text(`mat-select`)).toBe('boîte de 20 comprimé');
    expect(dialog.scanLine()).toBeNull();
  });

  describe('previews and the cost label', () => {
    it.each([
      { label: 'in packs', receivedIn: 'pack', quantity: '3', hint: '= 60 × comprimé', cost: 'Coût par boîte' },
      { label: 'in units', receivedIn: 'unit', quantity: '3', hint: '= 3 × comprimé', cost: 'Coût par comprimé' },
      { label: 'one pack', receivedIn: 'pack', quantity: '1', hint: '= 20 × comprimé', cost: 'Coût par boîte' },
    ])('a packaged medication received $label', async ({ receivedIn, quantity, hint, cost }) => {
      const dialog = await open({ medication: PARACETAMOL });
      await dialog.view.choose(LABEL.receivedIn, receivedIn === 'pack' ? 'boîte de 20 comprimé' : 'comprimé');
      await dialog.view.type(LABEL.quantity, quantity);
      expect(dialog.view.hintUnder(LABEL.quantity)).toBe(hint);
      expect(dialog.view.labels()).toContain(cost);
    });

    it('a medication without packs has no preview, no unit choice and a plain unit cost', async () => {
      const dialog = await open({ medication: SRO });
      expect(dialog.view.hintUnder(LABEL.quantity)).toBeNull();
      expect(dialog.view.field(LABEL.receivedIn)).toBeNull();
      expect(dialog.view.labels()).toContain('Coût unitaire');
    });
  });

  describe('reading the box', () => {
    it('opened from a scanned box, starts with its batch and expiry and says so', async () => {
      const dialog = await open({ medication: PARACETAMOL, scan: scanOf({ batch_number: 'B2207', expiry_date: '2028-02-29' }) });
      expect(dialog.view.input(LABEL.number)?.value).toBe('B2207');
      expect(dialog.view.input(LABEL.expiry)?.value).toBe('29/02/2028');
      expect(dialog.scanLine()).toBe('Lot et date de péremption lus sur la boîte.');
    });

    it('an expiry date alone keeps the typed batch number; a later refusal replaces the message', async () => {
      const dialog = await open({ medication: PARACETAMOL }, [
        { scan: scanOf({ expiry_date: '2027-11-30' }) },
        { scan: scanOf({ batch_number: 'X', medication: SRO }) },
      ]);
      await dialog.view.type(LABEL.number, 'TYPED-7');
      await dialog.readBox();
      expect(dialog.view.input(LABEL.number)?.value).toBe('TYPED-7');
      expect(dialog.view.input(LABEL.expiry)?.value).toBe('30/11/2027');
      expect(dialog.scanLine()).toBe('Lot et date de péremption lus sur la boîte.');

      await dialog.readBox();
      expect(dialog.scanLine()).toBe('Ce code correspond à un autre médicament : Sels de réhydratation orale (SRO).');
      expect(dialog.view.input(LABEL.number)?.value).toBe('TYPED-7');
    });

    it('closing the scan without a code changes nothing and clears an earlier error', async () => {
      const dialog = await open({ medication: PARACETAMOL }, [{ error: 'Code non reconnu.' }, undefined]);
      await dialog.readBox();
      expect(dialog.scanLine()).toBe('Code non reconnu.');
      await dialog.readBox();
      expect(dialog.scanLine()).toBeNull();
    });
  });

  describe('receiving', () => {
    it('sends the receipt with the local days and closes with true, with no notice of its own', async () => {
      const dialog = await open({ medication: PARACETAMOL, scan: scanOf({ batch_number: 'B2207', expiry_date: '2028-02-29' }) });
      await dialog.view.type(LABEL.quantity, '10');
      await dialog.view.type(LABEL.supplier, 'Laborex Sénégal');
      await dialog.save();
      const request = http.expectOne(BATCHES_URL);
      const today = new Date();
      expect(request.request.body).toEqual({
        medication: 4,
        batch_number: 'B2207',
        expiry_date: '2028-02-29',
        received_date: `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`,
        quantity: 10,
        received_in: 'pack',
        unit_cost: 0,
        supplier: 'Laborex Sénégal',
      });
      request.flush({});
      await settle(dialog.fixture);
      expect(dialog.closedWith).toEqual([true]);
      expect(dialog.notices).toEqual([]);
    });

    it('sends nothing without a batch number or an expiry date', async () => {
      const dialog = await open({ medication: SRO });
      await dialog.save();
      http.expectNone(BATCHES_URL);
      expect(dialog.view.errorUnder(LABEL.number)).toBe('Numéro de lot requis');
      expect(dialog.view.errorUnder(LABEL.expiry)).toBe('Date de péremption requise');
    });

    it.each([
      { field: 'expiry_date', under: LABEL.expiry },
      { field: 'quantity', under: LABEL.quantity },
      { field: 'received_in', under: LABEL.receivedIn },
      { field: 'medication', under: null },
    ])('a refusal naming $field shows under $under, else in the form line', async ({ field, under }) => {
      const dialog = await open({ medication: PARACETAMOL, scan: scanOf({ batch_number: 'B1', expiry_date: '2028-01-31' }) });
      await dialog.save();
      const message = 'La date de péremption précède la date de réception.';
      http.expectOne(BATCHES_URL).flush({ code: 'refused', message, field }, BAD_REQUEST);
      await settle(dialog.fixture);
      expect(dialog.view.shownError(under)).toBe(message);
      expect(dialog.closedWith).toEqual([]);
    });
  });
});
