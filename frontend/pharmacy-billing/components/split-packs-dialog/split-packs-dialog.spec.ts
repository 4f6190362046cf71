import { HttpTestingController } from '@angular/common/http/testing';
import { afterEach, describe, expect, it } from 'vitest';

import { Medication } from '../../../records/medication';
import { CEFTRIAXONE } from '../../../records/medication.testing';
import { medicationUrl } from '../../data/medication.service';
import { BAD_REQUEST, openDialog, settle } from '../../../core/dialogs/dialog-surroundings.testing';
import { SplitPacksDialog } from './split-packs-dialog';

/** Counted per box, three boxes on the shelf. */
const AMOXICILLIN: Medication = { ...CEFTRIAXONE, id: 3, name: 'Amoxicilline 500 mg', unit: 'boîte', unit_price: '650.00', current_stock: 3 };

const SPLIT_URL = `${medicationUrl(3)}split-packs/`;

const LABEL = { perPack: 'Unités par boîte', unit: 'Unité de base', unitPrice: 'Prix unitaire' };

describe('SplitPacksDialog', () => {
  let http: HttpTestingController;

  afterEach(() => {
    http.verify();
    localStorage.clear();
  });

  async function open() {
    const dialog = await openDialog(SplitPacksDialog, AMOXICILLIN);
    http = dialog.http;
    const view = dialog.view;
    return {
      ...dialog,
      preview: () => view.text('.preview span'),
      async fillIn() {
        await view.type(LABEL.perPack, '12');
        await view.type(LABEL.unit, 'gélule');
        await view.type(LABEL.unitPrice, '60');
      },
    };
  }

  it('speaks of the current unit and previews the stock it becomes', async () => {
    const dialog = await open();
    expect(dialog.view.text('h2')).toBe('Détailler le stock — Amoxicilline 500 mg');
    expect(dialog.view.text('.intro')).toBe(
      'Ce médicament est compté par boîte. Indiquez ce que contient un(e) boîte pour pouvoir le vendre au détail.',
    );
    expect(dialog.preview()).toBe('3 × boîte → 6 × …');
    await dialog.view.type(LABEL.perPack, '20');
    expect(dialog.preview()).toBe('3 × boîte → 60 × …');
    await dialog.view.type(LABEL.unit, 'comprimé');
    expect(dialog.preview()).toBe('3 × boîte → 60 × comprimé');
    await dialog.view.type(LABEL.perPack, '');
    expect(dialog.preview()).toBe('3 × boîte → 0 × comprimé');
  });

  it.each([
    { label: 'the medication it answers', answer: { ...AMOXICILLIN, units_per_pack: 12 }, closesWith: { ...AMOXICILLIN, units_per_pack: 12 } },
    // An empty answer is a split done all the same: the list must reload.
    { label: 'true for an empty answer', answer: null, closesWith: true },
  ])('sends the four fields and closes with $label', async ({ answer, closesWith }) => {
    const dialog = await open();
    await dialog.fillIn();
    await dialog.save();
    const request = http.expectOne(SPLIT_URL);
    expect(request.request.body).toEqual({ units_per_pack: 12, unit: 'gélule', unit_price: 60, allow_unit_sale: true });
    request.flush(answer);
    await settle(dialog.fixture);
    expect(dialog.closedWith).toEqual([closesWith]);
  });

  it('Cancel and the close button close with nothing', async () => {
    const dialog = await open();
    await dialog.view.click('button.cancel');
    await dialog.view.click('button.close');
    expect(dialog.closedWith).toEqual([undefined, undefined]);
  });

  it('sends nothing for a single unit a box', async () => {
    const dialog = await open();
    await dialog.fillIn();
    await dialog.view.type(LABEL.perPack, '1');
    await dialog.save();
    http.expectNone(SPLIT_URL);
    expect(dialog.view.errorUnder(LABEL.perPack)).toBe('Au moins 2 unités');
  });

  it.each([
    { field: 'units_per_pack', under: LABEL.perPack },
    { field: 'unit', under: LABEL.unit },
    { field: 'unit_price', under: LABEL.unitPrice },
    { field: 'allow_unit_sale', under: null },
    { field: null, under: null },
  ])('a refusal naming $field shows under $under, else in the form line', async ({ field, under }) => {
    const dialog = await open();
    await dialog.fillIn();
    await dialog.save();
    const message = 'Ce médicament a déjà été détaillé.';
    http.expectOne(SPLIT_URL).flush({ code: 'refused', message, field }, BAD_REQUEST);
    await settle(dialog.fixture);
    expect(dialog.view.shownError(under)).toBe(message);
    expect(dialog.closedWith).toEqual([]);
  });
});
