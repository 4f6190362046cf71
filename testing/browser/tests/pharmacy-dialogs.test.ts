/**
 * The pharmacy's dialogs against the stand-in: creating a medication (the
 * barcode sent with its spaces, a cleared ceiling as null), the rules, a
 * pasted name past its limit kept and refused, packaging locked by stock
 * counted per unit, a batch receipt with its previews, and the one-time
 * split, whose empty answer still counts as done.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { callsTo } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { notice, openSelect } from '../support/page';
import { type Lang } from '../support/session';
import { STAND_IN_URL } from '../support/stand-in';
import { RecordDialogHarness, cellText } from '../support/harnesses';
import { CORS, MEDICATION_LABEL, lastBody, medicationList, medicationNamed, openPharmacy, saveAndRelist } from './pharmacy-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LANGS: Lang[] = ['fr', 'en'];

const LABEL = {
  ...MEDICATION_LABEL,
  unitPrice: { fr: 'Prix unitaire', en: 'Unit price' },
  perPack: { fr: 'Unités par conditionnement', en: 'Units per pack' },
  packUnit: { fr: 'Nom du conditionnement', en: 'Pack name' },
  packPrice: { fr: 'Prix du conditionnement', en: 'Pack price' },
  min: { fr: 'Seuil minimal', en: 'Minimum threshold' },
  max: { fr: 'Seuil maximal', en: 'Maximum threshold' },
  receivedIn: { fr: 'Reçu par', en: 'Received as' },
  splitPerBox: { fr: 'Unités par boîte', en: 'Units per boîte' },
};

const TEXT = {
  saved: { fr: 'Médicament enregistré avec succès.', en: 'Medication saved.' },
  received: { fr: 'Lot réceptionné avec succès, stock mis à jour.', en: 'Batch received, stock updated.' },
  splitDone: { fr: 'Stock converti en unités.', en: 'Stock converted into units.' },
  nameRequired: { fr: 'Nom du médicament requis', en: 'Medication name is required' },
  unitRequired: { fr: 'Unité requise (ex. boîte, comprimé, flacon)', en: 'Unit is required (e.g. box, tablet, vial)' },
  invalidBarcode: { fr: 'Code-barres invalide : 8 à 14 chiffres', en: 'Invalid barcode: 8 to 14 digits' },
  packUnitRequired: { fr: 'Indiquez le nom du conditionnement (ex. boîte)', en: 'Enter the pack name (e.g. box)' },
  maxBelowMin: {
    fr: 'Le seuil maximal doit être supérieur ou égal au seuil minimal',
    en: 'The maximum threshold must be greater than or equal to the minimum threshold',
  },
  lockedHint: {
    fr: 'Stock déjà compté par boîte : utilisez « Détailler le stock »',
    en: 'Stock already counted per boîte: use “Split stock into units”',
  },
  soldAsIs: { fr: '1 = vendu tel quel', en: '1 = sold as is' },
  newUnitLabel: { fr: 'paquet (carton de 10)', en: 'paquet (carton of 10)' },
  costPerPack: { fr: 'Coût par boîte', en: 'Cost per boîte' },
  costPerUnit: { fr: 'Coût par comprimé', en: 'Cost per comprimé' },
  byUnit: { fr: 'comprimé', en: 'comprimé' },
  expiry: { fr: '31/01/2028', en: '01/31/2028' },
  splitUnitLabel: { fr: 'comprimé (boîte de 20)', en: 'comprimé (boîte of 20)' },
};

function medicationDialog(page: Page): RecordDialogHarness {
  return new RecordDialogHarness(page, 'app-medication-form');
}

/** Opens the dialog of a new medication from the list's button. */
async function newMedication(page: Page): Promise<RecordDialogHarness> {
  await page.click('app-medication-list button.new');
  return medicationDialog(page);
}

/** Fills the fields named by their keys in LABEL, in the order given. */
async function fillIn(dialog: RecordDialogHarness, lang: Lang, values: Partial<Record<keyof typeof LABEL, string>>): Promise<void> {
  for (const [key, value] of Object.entries(values)) await dialog.fill(LABEL[key as keyof typeof LABEL][lang], value!);
}

describe('a new medication', () => {
  for (const lang of LANGS) {
    it(`is sent with the ten catalogue fields as typed, then listed (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        const dialog = await newMedication(page);
        await fillIn(dialog, lang, {
          name: 'Azithromycine 250 mg',
          barcode: ' 3400 9360 1234 5 ',
          unit: 'comprimé',
          unitPrice: '150.5',
          perPack: '6',
          packUnit: 'boîte',
          packPrice: '850',
          min: '12',
        });
        // A ceiling typed, then cleared: "no cap".
        await dialog.fill(LABEL.max[lang], '60');
        await dialog.fill(LABEL.max[lang], '');
        await saveAndRelist(dialog);
        assert.equal(await notice(page), TEXT.saved[lang]);

        assert.deepEqual(lastBody(client, 'POST', '/pharmacy/medications/'), {
          name: 'Azithromycine 250 mg',
          barcode: ' 3400 9360 1234 5 ',
          unit: 'comprimé',
          unit_price: 150.5,
          pack_unit: 'boîte',
          units_per_pack: 6,
          pack_price: 850,
          allow_unit_sale: true,
          min_threshold: 12,
          max_threshold: null,
        });
        const row = medicationList(page).rowOrCard('Azithromycine 250 mg');
        assert.equal(await cellText(row, 'stock'), '0');
        assert.equal(await cellText(row, 'thresholds'), '12 / —');
        assert.deepEqual(callsTo(client, '/pharmacy/').filter((call) => call.startsWith('GET')), [
          'GET /pharmacy/medications/?page=1',
          'GET /pharmacy/medications/?page=1',
        ]);
      });
    });

    it(`is not sent while a rule fails, and the pack fields and their rule go with a single unit (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        const dialog = await newMedication(page);
        await fillIn(dialog, lang, { barcode: '1234567', perPack: '12', min: '10', max: '5' });
        await dialog.save();
        assert.equal(await dialog.errorUnder(LABEL.name[lang]), TEXT.nameRequired[lang]);
        assert.equal(await dialog.errorUnder(LABEL.unit[lang]), TEXT.unitRequired[lang]);
        assert.equal(await dialog.errorUnder(LABEL.barcode[lang]), TEXT.invalidBarcode[lang]);
        assert.equal(await dialog.errorUnder(LABEL.packUnit[lang]), TEXT.packUnitRequired[lang]);
        assert.equal(await dialog.errorUnder(LABEL.max[lang]), TEXT.maxBelowMin[lang]);

        await fillIn(dialog, lang, { name: 'Zinc 20 mg', unit: 'comprimé', barcode: '6001234 567890', max: '', perPack: '1' });
        assert.equal(await dialog.field(LABEL.packUnit[lang]).count(), 0);
        assert.equal(await dialog.field(LABEL.packPrice[lang]).count(), 0);
        assert.equal(callsTo(client, '/pharmacy/').filter((call) => call.startsWith('POST')).length, 0);

        await dialog.save();
        await dialog.closed();
        assert.deepEqual(lastBody(client, 'POST', '/pharmacy/medications/'), {
          name: 'Zinc 20 mg', barcode: '6001234 567890', unit: 'comprimé', unit_price: 0, pack_unit: '', units_per_pack: 1,
          pack_price: 0, allow_unit_sale: true, min_threshold: 10, max_threshold: null,
        });
      });
    });
  }

  it('a name pasted past its limit is kept whole and refused under the field; nothing is sent (fr)', async () => {
    await closing(openPharmacy(browser, 'fr'), async (client) => {
      const page = client.page;
      const dialog = await newMedication(page);
      await fillIn(dialog, 'fr', { unit: 'comprimé' });
      const pasted = 'Amoxicilline acide clavulanique '.repeat(8).slice(0, 250);
      await dialog.input(LABEL.name.fr).focus();
      // What a paste does: the text goes in at once, through the input's own limit if it has one.
      await page.keyboard.insertText(pasted);
      await dialog.save();
      assert.equal(await dialog.errorUnder(LABEL.name.fr), 'Nom trop long (200 caractères maximum)');
      assert.equal(await dialog.input(LABEL.name.fr).inputValue(), pasted);
      assert.deepEqual(await dialog.fieldErrors(), ['Nom trop long (200 caractères maximum)']);
      assert.equal(callsTo(client, '/pharmacy/').filter((call) => call.startsWith('POST')).length, 0);
    });
  });
});

describe('packaging', () => {
  for (const lang of LANGS) {
    it(`stock counted per box locks the pack size; a loose one without stock takes packs here (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        await medicationList(page).rowOrCard('Ibuprofène 400 mg').locator('button.edit').click();
        let dialog = medicationDialog(page);
        const perPack = dialog.field(LABEL.perPack[lang]);
        await perPack.locator('input').waitFor();
        assert.equal(await perPack.locator('input').isEditable(), false);
        assert.equal((await perPack.locator('mat-hint').innerText()).trim(), TEXT.lockedHint[lang]);
        await dialog.cancel();

        await medicationList(page).rowOrCard('Compresses stériles 10 × 10 cm').locator('button.edit').click();
        dialog = medicationDialog(page);
        await dialog.field(LABEL.perPack[lang]).locator('input').waitFor();
        assert.equal(await dialog.field(LABEL.perPack[lang]).locator('input').isEditable(), true);
        assert.equal((await dialog.field(LABEL.perPack[lang]).locator('mat-hint').innerText()).trim(), TEXT.soldAsIs[lang]);
        await fillIn(dialog, lang, { perPack: '10', packUnit: 'carton', packPrice: '4500' });
        await saveAndRelist(dialog);
        assert.equal(await notice(page), TEXT.saved[lang]);
        assert.equal(await cellText(medicationList(page).rowOrCard('Compresses stériles 10 × 10 cm'), 'unit'), TEXT.newUnitLabel[lang]);
        assert.equal(await medicationList(page).rowOrCard('Compresses stériles 10 × 10 cm').locator('button.split').count(), 0);
      });
    });
  }
});

describe('a batch receipt', () => {
  for (const lang of LANGS) {
    it(`previews the units and names the cost by what is received; received, the row follows (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        await medicationList(page).rowOrCard('Paracétamol 500 mg').locator('button.receive').click();
        const dialog = new RecordDialogHarness(page, 'app-stock-batch-form');
        const quantity = dialog.field(LABEL.quantity[lang]);
        await dialog.fill(LABEL.quantity[lang], '3');
        assert.equal((await quantity.locator('mat-hint').innerText()).trim(), '= 60 × comprimé');
        assert.equal(await dialog.root.locator('mat-label', { hasText: TEXT.costPerPack[lang] }).count(), 1);

        await openSelect(page, dialog.field(LABEL.receivedIn[lang]).locator('mat-select'));
        await page.locator('mat-option', { hasText: new RegExp(`^\\s*${TEXT.byUnit[lang]}\\s*$`) }).click();
        await page.locator('mat-option').first().waitFor({ state: 'detached' });
        assert.equal((await quantity.locator('mat-hint').innerText()).trim(), '= 3 × comprimé');
        assert.equal(await dialog.root.locator('mat-label', { hasText: TEXT.costPerUnit[lang] }).count(), 1);

        await fillIn(dialog, lang, { batchNumber: 'PA2612', expiry: TEXT.expiry[lang] });
        await saveAndRelist(dialog);
        assert.equal(await notice(page), TEXT.received[lang]);
        assert.match(await cellText(medicationList(page).rowOrCard('Paracétamol 500 mg'), 'stock'), /^77 × boîte \+ 8 × comprimé /);
        const body = lastBody(client, 'POST', '/pharmacy/batches/') as Record<string, unknown>;
        assert.deepEqual({ ...body, received_date: typeof body.received_date }, {
          medication: (await medicationNamed('Paracétamol 500 mg')).id,
          batch_number: 'PA2612',
          expiry_date: '2028-01-31',
          received_date: 'string',
          quantity: 3,
          received_in: 'unit',
          unit_cost: 0,
          supplier: '',
        });
      });
    });
  }
});

describe('the split', () => {
  async function splitIbuprofen(page: Page, lang: Lang): Promise<void> {
    await medicationList(page).rowOrCard('Ibuprofène 400 mg').locator('button.split').click();
    const dialog = new RecordDialogHarness(page, 'app-split-packs-dialog');
    const preview = dialog.root.locator('.preview span');
    await preview.filter({ hasText: /\S/ }).waitFor();
    assert.equal((await preview.innerText()).trim(), '31 × boîte → 62 × …');
    await fillIn(dialog, lang, { splitPerBox: '20', unit: 'comprimé', unitPrice: '50' });
    assert.equal((await preview.innerText()).trim(), '31 × boîte → 620 × comprimé');
    await saveAndRelist(dialog);
    assert.equal(await notice(page), TEXT.splitDone[lang]);
    const row = medicationList(page).rowOrCard('Ibuprofène 400 mg');
    assert.equal(await cellText(row, 'unit'), TEXT.splitUnitLabel[lang]);
    assert.match(await cellText(row, 'stock'), /^31 × boîte /);
    assert.equal(await row.locator('button.split').count(), 0);
  }

  for (const lang of LANGS) {
    it(`converts the stock once, previewed, and the row follows (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        await splitIbuprofen(client.page, lang);
        assert.deepEqual(lastBody(client, 'POST', '/split-packs/'), { units_per_pack: 20, unit: 'comprimé', unit_price: 50, allow_unit_sale: true });
      });
    });

    it(`answered with an empty body, still says so and reloads (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        await client.page.route(`${API_BASE}/pharmacy/medications/*/split-packs/`, async (route) => {
          // The split happens on the server; only its answer is emptied.
          const response = await route.fetch({ url: `${STAND_IN_URL}${new URL(route.request().url()).pathname}` });
          assert.equal(response.status(), 200);
          await route.fulfill({ status: 200, headers: CORS, body: '' });
        });
        await splitIbuprofen(client.page, lang);
        assert.equal((await medicationNamed('Ibuprofène 400 mg')).units_per_pack, 20);
        assert.ok((await medicationList(client.page).column()).includes('Ibuprofène 400 mg'));
      });
    });
  }
});
