/**
 * The pharmacy page against the stand-in: the catalogue with its stock in
 * packs and units and its status chips, paging kept in the page, archive and
 * restore with a refusal, a name made of markup, and the scans from the list
 * with a code typed as a hand-held reader types it.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { callsTo } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { notice, noticeShown, shownText, unreadNotices } from '../support/page';
import { type Lang, api } from '../support/session';
import { RecordDialogHarness, cellText } from '../support/harnesses';
import { CORS, medicationList, medicationNamed, openPharmacy, saveAndRelist, typeCode } from './pharmacy-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LANGS: Lang[] = ['fr', 'en'];

const TEXT = {
  headers: {
    fr: ['Nom', 'Unité', 'Stock actuel', 'Seuils (min / max)', 'Statut', 'Actions'],
    en: ['Name', 'Unit', 'Current stock', 'Thresholds (min / max)', 'Status', 'Actions'],
  },
  archived: { fr: 'Médicament archivé avec succès.', en: 'Medication archived.' },
  restored: { fr: 'Médicament restauré avec succès.', en: 'Medication restored.' },
  updateError: { fr: 'Impossible de modifier ce médicament.', en: 'Unable to update this medication.' },
  readOnly: {
    fr: 'Ce médicament est archivé et en lecture seule. Restaurez-le avant de le modifier.',
    en: 'This medication is archived and read-only. Restore it before editing.',
  },
  batchTitle: { fr: 'Réceptionner un lot — Paracétamol 500 mg', en: 'Receive a batch — Paracétamol 500 mg' },
  batchFilled: { fr: 'Lot et date de péremption lus sur la boîte.', en: 'Batch number and expiry date read from the box.' },
  expiry: { fr: '31/01/2028', en: '1/31/2028' },
  editTitle: { fr: 'Modifier le médicament', en: 'Edit medication' },
};

/** What a few rows of the first page show: unit, stock (with its total in units), thresholds, status. */
const ROWS = {
  fr: [
    ['Paracétamol 500 mg', 'comprimé (boîte de 20)', '77 × boîte + 5 × comprimé soit 1545 × comprimé', '200 / 4000', 'Normal'],
    ['Amlodipine 5 mg', 'comprimé (boîte de 30)', '2 × boîte soit 60 × comprimé', '90 / 900', 'Stock bas'],
    ['Métronidazole 250 mg', 'comprimé (boîte de 20)', '50 × boîte soit 1000 × comprimé', '100 / 600', 'Surstock'],
    ['Doxycycline 100 mg', 'comprimé (boîte de 10)', '22 × boîte soit 220 × comprimé', '50 / 500', 'Normal'],
    ['Ceftriaxone 1 g injectable', 'flacon', '64', '20 / 200', 'Normal'],
    ['Diclofénac 75 mg injectable', 'ampoule (boîte de 5)', '4 × boîte + 3 × ampoule soit 23 × ampoule', '0 / —', 'Normal'],
    ['Insuline rapide 100 UI/ml', 'flacon', '0', '5 / 40', 'Stock bas'],
  ],
  en: [
    ['Paracétamol 500 mg', 'comprimé (boîte of 20)', '77 × boîte + 5 × comprimé i.e. 1545 × comprimé', '200 / 4000', 'Normal'],
    ['Amlodipine 5 mg', 'comprimé (boîte of 30)', '2 × boîte i.e. 60 × comprimé', '90 / 900', 'Low stock'],
    ['Métronidazole 250 mg', 'comprimé (boîte of 20)', '50 × boîte i.e. 1000 × comprimé', '100 / 600', 'Overstock'],
    ['Doxycycline 100 mg', 'comprimé (boîte of 10)', '22 × boîte i.e. 220 × comprimé', '50 / 500', 'Normal'],
    ['Ceftriaxone 1 g injectable', 'flacon', '64', '20 / 200', 'Normal'],
    ['Diclofénac 75 mg injectable', 'ampoule (boîte of 5)', '4 × boîte + 3 × ampoule i.e. 23 × ampoule', '0 / —', 'Normal'],
    ['Insuline rapide 100 UI/ml', 'flacon', '0', '5 / 40', 'Low stock'],
  ],
};

describe('the catalogue', () => {
  for (const lang of LANGS) {
    it(`shows stock in packs and units, thresholds and status chips, and pages within the page (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        assert.deepEqual((await page.locator('app-medication-list th').allTextContents()).map((text) => text.trim()), TEXT.headers[lang]);
        const names = await medicationList(page).column();
        assert.equal(names.length, 20);
        assert.equal(names[0], 'Albendazole 400 mg');
        for (const [name, unit, stock, thresholds, status] of ROWS[lang]) {
          const row = medicationList(page).rowOrCard(name!);
          assert.deepEqual(
            [await cellText(row, 'unit'), await cellText(row, 'stock'), await cellText(row, 'thresholds'), (await row.locator('.stock-chip').innerText()).replace(/^\S+\s*/, '')],
            [unit, stock, thresholds, status],
            name,
          );
        }
        // The table's own tones: low in red, over in amber.
        assert.match((await medicationList(page).rowOrCard('Amlodipine 5 mg').locator('.stock-chip').getAttribute('class')) ?? '', /status-chip-error/);
        assert.match((await medicationList(page).rowOrCard('Métronidazole 250 mg').locator('.stock-chip').getAttribute('class')) ?? '', /status-chip-warning/);

        await page.click('app-medication-list .mat-mdc-paginator-navigation-next');
        await page.waitForFunction(() => document.querySelectorAll('app-medication-list td.name').length === 5);
        assert.deepEqual(await medicationList(page).column(), [
          'Ringer lactate 500 ml',
          'Salbutamol 100 µg inhalateur',
          'Sels de réhydratation orale (SRO)',
          'Sérum glucosé 5 % 500 ml',
          'Vitamine A 200 000 UI',
        ]);
        assert.equal(client.path(), '/pharmacy', 'the page number stays in the page');
        assert.deepEqual(callsTo(client, '/pharmacy/'), ['GET /pharmacy/medications/?page=1', 'GET /pharmacy/medications/?page=2']);
      });
    });
  }

  it('shows the cards on a handset, in the shared tones, an archived one dimmed with the same actions', async () => {
    const client = await openPharmacy(browser, 'fr', { viewport: { width: 390, height: 844 } });
    try {
      const amlodipine = medicationList(client.page).rowOrCard('Amlodipine 5 mg');
      assert.equal((await amlodipine.locator('.chip').textContent())?.trim(), 'Stock bas');
      assert.match((await amlodipine.locator('article').getAttribute('class')) ?? '', /tone-warning/);
      const chloroquine = medicationList(client.page).rowOrCard('Chloroquine 100 mg');
      assert.equal((await chloroquine.locator('.chip').textContent())?.trim(), 'Archivé');
      assert.match((await chloroquine.locator('article').getAttribute('class')) ?? '', /muted/);
      assert.equal(await chloroquine.locator('button.restore').count(), 1);
      assert.equal(await chloroquine.locator('button.receive').isDisabled(), true);
    } finally {
      await client.close();
    }
  });
});

describe('archive and restore', () => {
  for (const lang of LANGS) {
    it(`archive and restore ask nothing, say so and reload; the row follows (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        const row = medicationList(page).rowOrCard('Albendazole 400 mg');
        await row.locator('button.archive').click();
        assert.equal(await notice(page), TEXT.archived[lang]);
        await row.locator('button.restore').waitFor();
        assert.equal(await row.locator('button.receive').isDisabled(), true);
        assert.equal(await row.locator('button.edit').isDisabled(), true);
        assert.equal(await row.locator('button.split').count(), 0);
        assert.equal((await medicationNamed('Albendazole 400 mg')).is_active, false);

        await row.locator('button.restore').click();
        await noticeShown(page, TEXT.restored[lang]);
        await row.locator('button.archive').waitFor();
        assert.equal(await row.locator('button.split').count(), 1);
        assert.equal((await medicationNamed('Albendazole 400 mg')).is_active, true);
      });
    });

    it(`a refused archive shows in the action line, the row unchanged and its button free again (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        let release!: () => void;
        const held = new Promise<void>((resolve) => (release = resolve));
        await page.route(`${API_BASE}/pharmacy/medications/*/archive/`, async (route) => {
          await held;
          await route.fulfill({ status: 503, headers: CORS, body: '' });
        });
        const row = medicationList(page).rowOrCard('Albendazole 400 mg');
        await row.locator('button.archive').click();
        // While it runs, the button cannot be pressed again.
        await page.waitForFunction(() => document.querySelector<HTMLButtonElement>('app-medication-list tr button.archive')?.disabled === true);
        release();
        const line = page.locator('app-medication-list .action-error');
        await line.waitFor();
        const text = (await line.textContent())?.trim() ?? '';
        assert.ok(text.startsWith(`${TEXT.updateError[lang]} `), text);
        assert.match(text, /503/);
        assert.equal(await row.locator('button.archive').isDisabled(), false);
        assert.equal(await row.locator('button.restore').count(), 0);
        assert.equal(await unreadNotices(page), 0);
        assert.equal((await medicationNamed('Albendazole 400 mg')).is_active, true);
      });
    });
  }
});

describe('a name made of markup', () => {
  for (const viewport of [undefined, { width: 390, height: 844 }]) {
    it(`is shown as text ${viewport ? 'on a card' : 'in the table'}`, async () => {
      const name = '<img src=x onerror="window.__hacked=1"> <b>Gras</b>';
      await api('pharmacist', 'POST', '/pharmacy/medications/', {
        name, barcode: '', unit: '<i>u</i>', unit_price: 10, pack_unit: '', units_per_pack: 1, pack_price: 0,
        allow_unit_sale: true, min_threshold: 0, max_threshold: null,
      });
      await closing(openPharmacy(browser, 'fr', viewport ? { viewport } : {}), async (client) => {
        const page = client.page;
        const shown = page.locator(viewport ? 'app-record-card .title' : 'td.name').first();
        assert.equal((await shown.textContent())?.trim(), name);
        assert.equal(await page.locator('app-medication-list img[src="x"], app-medication-list b, app-medication-list i:not(mat-icon)').count(), 0);
        assert.equal(await page.evaluate(() => (window as unknown as { __hacked?: number }).__hacked), undefined);
      });
    });
  }
});

describe('scanning from the list, the code typed', () => {
  for (const lang of LANGS) {
    it(`"Receive by scan" opens the receipt with the box's batch and expiry; received, the stock grows (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        await page.click('app-medication-list button.scan-receive');
        // A Data Matrix as the reader gives it: product code, expiry, then batch.
        await typeCode(page, '\u001d0103400930000120\u001d17280131\u001d10PA2611');
        const dialog = page.locator('app-stock-batch-form');
        assert.equal(await shownText(dialog.locator('h2')), TEXT.batchTitle[lang]);
        assert.equal((await dialog.locator('.scan-message span').textContent())?.trim(), TEXT.batchFilled[lang]);
        assert.equal(await dialog.locator('input').first().inputValue(), 'PA2611');
        assert.equal(await dialog.locator('input').nth(2).inputValue(), TEXT.expiry[lang]);
        await dialog.locator('input[inputmode="decimal"]').first().fill('2');
        await saveAndRelist(new RecordDialogHarness(page, dialog));
        assert.equal((await medicationNamed('Paracétamol 500 mg')).current_stock, 1545 + 40);
        assert.match(await cellText(medicationList(page).rowOrCard('Paracétamol 500 mg'), 'stock'), /^79 × boîte \+ 5 × comprimé/);
      });
    });

    it(`"Receive by scan" of an archived medication opens the medication, read-only (${lang})`, async () => {
      await closing(openPharmacy(browser, lang), async (client) => {
        const page = client.page;
        const chloroquine = await medicationNamed('Chloroquine 100 mg');
        await page.click('app-medication-list button.scan-receive');
        await typeCode(page, chloroquine.barcode);
        const dialog = page.locator('app-medication-form');
        // The dialog opens once the page has looked the code up: wait for its title, not just for it.
        await dialog.locator('h2', { hasText: TEXT.editTitle[lang] }).waitFor();
        assert.equal((await dialog.locator('.read-only span').textContent())?.trim(), TEXT.readOnly[lang]);
        assert.equal(await dialog.locator('app-submit-button').count(), 0);
        assert.equal(await page.locator('app-stock-batch-form').count(), 0);
      });
    });
  }
});
