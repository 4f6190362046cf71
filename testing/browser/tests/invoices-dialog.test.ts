/**
 * The invoice dialog against the stand-in: a secretary's new invoice, which
 * she then only reads; what each role is offered; a box scanned into the
 * lines; issue refused for short stock, issue and cancel moving the stock
 * the lines show; payments up to "paid" and a refund back; a refusal of the
 * whole save taken away by a change in any line; a closed dialog let go.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { atRest, notice, openSelect, pickPatient, shownText } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { typeCode } from './pharmacy-helpers';
import { fieldOf, plain } from '../support/harnesses';
import { dialogReady, medication, openBilling, openInvoice } from './billing-helpers';
import { browserForFile } from '../support/test-file';
import { standIn } from '../support/stand-in';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LANGS: Lang[] = ['fr', 'en'];

const LABEL = {
  description: { fr: 'Description', en: 'Description' },
  quantity: { fr: 'Quantité', en: 'Quantity' },
  unitPrice: { fr: 'Prix unitaire TTC', en: 'Unit price (incl. VAT)' },
  medication: { fr: 'Médicament (facultatif)', en: 'Medication (optional)' },
  amount: { fr: 'Montant', en: 'Amount' },
};

const TEXT = {
  created: { fr: 'Facture créée avec succès.', en: 'Invoice created.' },
  restricted: {
    fr: 'Seuls un comptable ou un administrateur peuvent modifier une facture déjà créée.',
    en: 'Only an accountant or an administrator can edit an existing invoice.',
  },
  draft: { fr: 'Brouillon', en: 'Draft' },
  back: { fr: 'Retour', en: 'Back' },
  estimate: { fr: ['Total estimé', '2 360 F CFA', 'dont TVA (18 %)', '360 F CFA'], en: ['Estimated total', '2,360 F CFA', 'incl. VAT (18%)', '360 F CFA'] },
  partlyPaid: { fr: 'Paiement partiel', en: 'Partially paid' },
  paid: { fr: 'Payée', en: 'Paid' },
  paidLock: { fr: 'Cette facture est payée et ne peut plus être modifiée.', en: 'This invoice is paid and can no longer be edited.' },
  refundQuestion: { fr: 'Rembourser le paiement de 10450.00 ?', en: 'Refund the payment of 10450.00?' },
  remaining: { fr: '10 450 F CFA', en: '10,450 F CFA' },
  price: { fr: '1 180 F CFA', en: '1,180 F CFA' },
  unreadableAmount: { fr: '12,34,5', en: '12,34' },
  notANumber: { fr: 'Nombre invalide (ex. 7,5)', en: 'Invalid number (e.g. 7.5)' },
  tooManyDigits: { fr: 'Trop de chiffres (15 au plus)', en: 'Too many digits (15 at most)' },
  decimalAmount: { fr: '20000,5', en: '20000.5' },
  halfQuantity: { fr: '1,5', en: '1.5' },
  wholeQuantity: {
    fr: 'Ligne 1 : la quantité doit être un nombre entier, au moins 1.',
    en: 'Line 1: the quantity must be a whole number, at least 1.',
  },
  saveFailed: { fr: /^Impossible d'enregistrer la facture\..*\(erreur 500\)\.$/, en: /^Unable to save the invoice\..*\(error 500\)\.$/ },
};

/** The workflow buttons and blocks the dialog offers, by class. */
async function offered(dialog: Locator): Promise<string[]> {
  const shown: string[] = [];
  for (const name of ['restricted-notice', 'medical-record', 'issue', 'cancel-invoice', 'entry', 'refund']) {
    if ((await dialog.locator(`.${name}`).count()) > 0) shown.push(name);
  }
  return shown;
}

async function statusChip(dialog: Locator): Promise<string> {
  return shownText(dialog.locator('h2 app-status-chip'));
}

describe('a new invoice', () => {
  for (const lang of LANGS) {
    it(`made by a secretary is estimated, saved, then shown to her read-only, markup as text (${lang})`, async () => {
      await closing(openBilling(browser, 'secretary', lang), async (client) => {
        const page = client.page;
        await page.click('app-invoice-list button.new');
        const dialog = await dialogReady(page);
        await pickPatient(page, dialog, 'Awa Diop', 'Awa Diop');
        await fieldOf(dialog, LABEL.description[lang]).locator('input').fill('<b>Pansement</b> & soins');
        await fieldOf(dialog, LABEL.quantity[lang]).locator('input').fill('2');
        await fieldOf(dialog, LABEL.unitPrice[lang]).locator('input').fill('1180');
        assert.deepEqual(
          (await dialog.locator('.totals dt, .totals dd').allTextContents()).map(plain),
          TEXT.estimate[lang],
          'a whole VAT stays whole',
        );

        await dialog.locator(SUBMIT_BUTTON).click();
        assert.equal(await notice(page), TEXT.created[lang]);
        await dialog.locator('.restricted-notice').waitFor();
        assert.equal(plain(await dialog.locator('.restricted-notice span').textContent()), TEXT.restricted[lang]);
        assert.equal(await statusChip(dialog), TEXT.draft[lang]);
        // Nothing she may change: her line reads as text, not as fields.
        assert.equal(await dialog.locator('app-invoice-line').count(), 0);
        assert.deepEqual((await dialog.locator('.lines-text tbody tr.line td').allTextContents()).map(plain), [
          '<b>Pansement</b> & soins',
          '2',
          TEXT.price[lang],
        ]);
        assert.equal(await dialog.locator('b').count(), 0);
        assert.deepEqual(await offered(dialog), ['restricted-notice']);
        assert.equal(await dialog.locator(SUBMIT_BUTTON).count(), 0);
        assert.equal(plain(await dialog.locator('button.back').textContent()), TEXT.back[lang]);

        const created = client.requests.find((request) => request.method() === 'POST' && request.url() === `${API_BASE}/billing/`)!;
        assert.deepEqual(created.postDataJSON().lines, [
          { description: '<b>Pansement</b> & soins', quantity: 2, unit_price: 1180, medication: null, sale_unit: 'unit' },
        ]);
      });
    });
  }
});

describe('each role', () => {
  it('is offered what it may do on a partly paid invoice', async () => {
    const expected: Record<string, string[]> = {
      doctor: ['restricted-notice', 'medical-record'],
      secretary: ['restricted-notice'],
      accountant: ['entry'],
      admin: ['cancel-invoice', 'entry', 'refund'],
    };
    const lines = (await api<{ results: { lines: unknown[] }[] }>('admin', 'GET', '/billing/?search=FAC-2026-00003')).results[0]!.lines.length;
    for (const [username, blocks] of Object.entries(expected)) {
      // Found by its number: the newest invoices of the seeded day fill the first page.
      await closing(openBilling(browser, username, 'fr', { address: '/billing?search=FAC-2026-00003' }), async (client) => {
        const dialog = await openInvoice(client.page, 'FAC-2026-00003');
        await dialog.locator('app-invoice-payments table').waitFor();
        assert.deepEqual(await offered(dialog), blocks, username);
        // Those who may change the invoice get its lines as fields, the others as text.
        const changes = ['accountant', 'admin'].includes(username);
        assert.equal(await fieldOf(dialog, LABEL.description.fr).count(), changes ? lines : 0, username);
        assert.equal(await dialog.locator('.lines-text tr.line').count(), changes ? 0 : lines, username);
      });
    }
  });
});

describe('an administrator', () => {
  it('scans one box twice into one line, is refused an issue for short stock, then issues and cancels with the stock following', async () => {
    const amlodipine = await medication('Amlodipine 5 mg');
    const short = await api<{ id: number }>('admin', 'POST', '/billing/', {
      patient: 1,
      doctor: null,
      issue_date: '2026-12-01',
      lines: [{ description: 'Amlodipine 5 mg — boîte de 30 comprimé', quantity: 3, unit_price: 1200, medication: amlodipine.id, sale_unit: 'pack' }],
    });
    await closing(openBilling(browser, 'admin', 'fr'), async (client) => {
      const page = client.page;

      await page.click('app-invoice-list button.new');
      let dialog = await dialogReady(page);
      const quantity = fieldOf(dialog, LABEL.quantity.fr).locator('input');
      for (const expected of ['1', '2']) {
        await dialog.locator('button.scan').click();
        await typeCode(page, '3400930000120');
        // The code is looked up once the scan dialog has closed.
        await page.waitForFunction(
          ([selector, value]) => document.querySelectorAll<HTMLInputElement>(selector)[0]?.value === value,
          ['app-invoice-form .line .quantity input', expected] as const,
        );
      }
      assert.equal(await dialog.locator('.line').count(), 1);
      assert.equal(await fieldOf(dialog, LABEL.description.fr).locator('input').inputValue(), 'Paracétamol 500 mg — boîte de 20 comprimé');
      assert.equal(await quantity.inputValue(), '2');
      await dialog.locator('button.back').click();
      await dialog.waitFor({ state: 'detached' });

      await page.locator(`app-invoice-list tr[data-id="${short.id}"] button.open`).click();
      dialog = await dialogReady(page);
      const hint = fieldOf(dialog, LABEL.medication.fr).locator('mat-hint');
      assert.equal(plain(await hint.textContent()), 'Stock disponible : 2 × boîte');
      await dialog.locator('button.issue').click();
      assert.equal(plain(await shownText(dialog.locator('.action-error'))), 'Stock insuffisant : Amlodipine 5 mg — manque : 30 comprimé.');
      assert.equal(await statusChip(dialog), 'Brouillon');
      assert.equal(plain(await hint.textContent()), 'Stock disponible : 2 × boîte');
      assert.equal((await medication('Amlodipine 5 mg')).current_stock, 60);
      await dialog.locator('button.back').click();
      await dialog.waitFor({ state: 'detached' });

      // The day's draft sells 3 boîtes of Metformine, of 23 in stock.
      const stocked = (await medication('Metformine 850 mg')).current_stock;
      await page.locator('app-invoice-list tr[data-id="19"] button.open').click();
      dialog = await dialogReady(page);
      const metformine = fieldOf(dialog, LABEL.medication.fr).locator('mat-hint');
      assert.equal(plain(await metformine.textContent()), 'Stock disponible : 23 × boîte');
      await dialog.locator('button.issue').click();
      await dialog.locator('h2 app-status-chip', { hasText: 'Émise' }).waitFor();
      await dialogReady(page);
      assert.equal(plain(await metformine.textContent()), 'Stock disponible : 20 × boîte');
      assert.equal(await dialog.locator('.action-error').count(), 0);

      await dialog.locator('button.cancel-invoice').click();
      await page.locator('app-confirm-dialog button.no').click();
      await page.locator('app-confirm-dialog').waitFor({ state: 'detached' });
      assert.equal(await statusChip(dialog), 'Émise');
      await dialog.locator('button.cancel-invoice').click();
      assert.equal(plain(await page.locator('app-confirm-dialog p').textContent()), 'Annuler cette facture ? Cette action est définitive.');
      await page.locator('app-confirm-dialog button.yes').click();
      await dialog.locator('h2 app-status-chip', { hasText: 'Annulée' }).waitFor();
      await dialogReady(page);
      assert.equal(plain(await dialog.locator('.lock-notice span').textContent()), 'Cette facture est annulée et ne peut plus être modifiée.');
      // Nothing may change it now: its line reads as text, and its boxes are back in stock.
      assert.match(plain(await dialog.locator('.lines-text tr.line .medication').textContent()), /^Metformine 850 mg .* · Vendu par boîte$/);
      assert.equal((await medication('Metformine 850 mg')).current_stock, stocked);
      assert.equal(
        client.requests.filter((request) => request.method() === 'POST' && /\/billing\/19\/(issue|cancel)\/$/.test(request.url())).length,
        2,
        'one issue, one cancel',
      );
    });
  });

  for (const lang of LANGS) {
    it(`records a payment above the balance refused, then part and the rest until paid, and refunds one back (${lang})`, async () => {
      await closing(openBilling(browser, 'admin', lang, { address: '/billing?search=FAC-2026-00017' }), async (client) => {
        const page = client.page;
        const dialog = await openInvoice(page, 'FAC-2026-00017');
        const field = fieldOf(dialog, LABEL.amount[lang]);
        const amount = field.locator('input');
        // Typed as a user types, key by key: a number field used to drop a comma.
        const record = async (value: string) => {
          await amount.fill('');
          await amount.pressSequentially(value);
          await dialog.locator('.entry app-submit-button button').click();
        };
        const sent = () => client.requests.filter((request) => request.method() === 'POST' && request.url() === `${API_BASE}/payments/`);

        // A comma is no decimal separator in English; two are none in French.
        await record(TEXT.unreadableAmount[lang]);
        assert.equal(await shownText(field.locator('mat-error')), TEXT.notANumber[lang]);
        assert.equal(sent().length, 0, 'nothing sent');
        // Read as a number, thirty digits would go rounded, with an exponent.
        await record('123456789012345678901234567890');
        await field.locator('mat-error', { hasText: TEXT.tooManyDigits[lang] }).waitFor();
        assert.equal(sent().length, 0, 'nothing sent');

        await record(TEXT.decimalAmount[lang]);
        const refusal = plain(await shownText(dialog.locator('.entry app-form-alert p')));
        assert.match(refusal, /15[\s,.]?450/, 'the server names the balance');
        assert.equal(sent().at(-1)!.postDataJSON().amount, 20000.5, 'the amount typed, read in the language');
        assert.equal(await amount.inputValue(), TEXT.decimalAmount[lang], 'what was typed stays');

        await record('5000');
        await dialog.locator('h2 app-status-chip', { hasText: TEXT.partlyPaid[lang] }).waitFor();
        await dialogReady(page);
        assert.equal(plain(await dialog.locator('.totals .remaining dd').textContent()), TEXT.remaining[lang]);

        await record('10450');
        await dialog.locator('h2 app-status-chip', { hasText: TEXT.paid[lang] }).waitFor();
        await dialogReady(page);
        await dialog.locator('app-invoice-payments table').waitFor();
        // On a busy machine the chip showed "paid" while the entry form was
        // still there; a form that never goes fails this wait.
        await dialog.locator('.entry').waitFor({ state: 'detached' });
        assert.equal(await dialog.locator('.entry').count(), 0);
        assert.equal(plain(await dialog.locator('.lock-notice span').textContent()), TEXT.paidLock[lang]);

        await dialog.locator('app-invoice-payments tr.mat-mdc-row button.refund').first().click();
        assert.equal(plain(await page.locator('app-confirm-dialog p').textContent()), TEXT.refundQuestion[lang]);
        await page.locator('app-confirm-dialog button.yes').click();
        await dialog.locator('h2 app-status-chip', { hasText: TEXT.partlyPaid[lang] }).waitFor();
        await dialogReady(page);
        await dialog.locator('.entry').waitFor();
        assert.equal(plain(await dialog.locator('.totals .remaining dd').textContent()), TEXT.remaining[lang]);
      });
    });
  }
});

describe('a save refused as a whole', () => {
  for (const lang of LANGS) {
    it(`leaves the error line at the first change of a line, as of a header field: a value, a line removed or added (${lang})`, async () => {
      const lines = ['Consultation', 'Pansement'].map((description) => ({ description, quantity: 1, unit_price: 5000, medication: null, sale_unit: 'unit' }));
      const draft = await api<{ id: number }>('admin', 'POST', '/billing/', { patient: 1, doctor: null, issue_date: '2026-12-12', lines });
      await closing(openBilling(browser, 'accountant', lang), async (client) => {
        const page = client.page;
        await page.locator(`app-invoice-list tr[data-id="${draft.id}"] button.open`).click();
        const dialog = await dialogReady(page);
        const alert = dialog.locator('app-form-alert [role="alert"]');
        const line = (index: number) => dialog.locator('app-invoice-line').nth(index);
        const sent = () => client.requests.filter((request) => request.method() === 'PUT').length;
        const refused = async (text: string | RegExp) => {
          const before = sent();
          await dialog.locator('app-submit-button.save button').click();
          await alert.filter({ hasText: text }).waitFor();
          assert.equal(sent(), before + 1, 'one save sent');
          const shown = plain(await alert.textContent());
          if (typeof text === 'string') assert.equal(shown, text);
          else assert.match(shown, text);
        };

        // The server's own refusal of a line, on the error line, where no line field shows it.
        await fieldOf(line(0), LABEL.quantity[lang]).locator('input').fill(TEXT.halfQuantity[lang]);
        await refused(TEXT.wholeQuantity[lang]);
        assert.equal(await dialog.locator('app-invoice-line mat-error').filter({ hasText: /\S/ }).count(), 0);
        await fieldOf(line(0), LABEL.quantity[lang]).locator('input').fill('2');
        await alert.waitFor({ state: 'detached' });

        await standIn.forceAnswer('PUT', `/billing/${draft.id}/`, 500);
        await refused(TEXT.saveFailed[lang]);
        await fieldOf(line(1), LABEL.description[lang]).locator('input').fill('Pansement simple');
        await alert.waitFor({ state: 'detached' });

        await refused(TEXT.saveFailed[lang]);
        await line(1).locator('button.remove-line').click();
        await alert.waitFor({ state: 'detached' });
        assert.equal(await dialog.locator('app-invoice-line').count(), 1);

        // A header field takes it away as it always did.
        await refused(TEXT.saveFailed[lang]);
        await openSelect(page, dialog.locator('.doctor mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').nth(1).click();
        await alert.waitFor({ state: 'detached' });

        await refused(TEXT.saveFailed[lang]);
        await dialog.locator('button.add-line').click();
        await alert.waitFor({ state: 'detached' });
        assert.equal(await dialog.locator('app-invoice-line').count(), 2);
      });
    });
  }
});

describe('a long invoice', () => {
  it('draws every one of its 60 lines in order, and Save finds an invalid line however far down, sending nothing', async () => {
    const lines = Array.from({ length: 60 }, (_, index) => ({ description: `Soin ${index + 1}`, quantity: 1, unit_price: 100, medication: null, sale_unit: 'unit' }));
    const long = await api<{ id: number }>('admin', 'POST', '/billing/', { patient: 1, doctor: null, issue_date: '2026-12-12', lines });
    await closing(openBilling(browser, 'accountant', 'fr'), async (client) => {
      const page = client.page;
      // As read, its 58th line has lost its description: the form must find it.
      const stored = await api<{ lines: { description: string }[] }>('accountant', 'GET', `/billing/${long.id}/`);
      stored.lines[57]!.description = '';
      await page.route(`${API_BASE}/billing/${long.id}/`, (route) => (route.request().method() === 'GET' ? route.fulfill({ json: stored }) : route.fallback()));
      await page.locator(`app-invoice-list tr[data-id="${long.id}"] button.open`).click();
      const dialog = await dialogReady(page);
      // Pressed as soon as the first lines show, while the rest may still be coming.
      await dialog.locator('app-submit-button.save button').click();

      const invalid = dialog.locator('app-invoice-line').nth(57);
      assert.equal(await shownText(invalid.locator('.description mat-error')), 'Description requise');
      await page.waitForFunction(() => document.activeElement?.closest('app-invoice-line .description') !== null);
      assert.equal(
        await page.evaluate(() => Array.from(document.querySelectorAll('app-invoice-line')).indexOf(document.activeElement!.closest('app-invoice-line')!)),
        57,
        'the caret is in the 58th line',
      );
      // Once the view has come to rest, the field stands whole inside it, in
      // its middle, the caret still in it. A smooth scroll passes the field
      // on its way, so a field seen in view while the view moves proves
      // nothing: the scroll may end far from it. Forty frames outlast the
      // half second the form gives a smooth scroll to start before it jumps.
      const [field] = await atRest(page, 'app-invoice-line .description:focus-within', { frames: 40 });
      assert.ok(field.top >= field.view.top && field.bottom <= field.view.bottom, `field ${field.top}–${field.bottom} in a view ${field.view.top}–${field.view.bottom}`);
      assert.ok(
        Math.abs((field.top + field.bottom) / 2 - (field.view.top + field.view.bottom) / 2) <= 1,
        `field ${field.top}–${field.bottom} centred in a view ${field.view.top}–${field.view.bottom}`,
      );
      const descriptions = await dialog.locator('app-invoice-line .description input').evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value));
      assert.deepEqual(descriptions, lines.map((line, index) => (index === 57 ? '' : line.description)));
      assert.equal(client.requests.filter((request) => request.method() === 'PUT').length, 0, 'nothing sent');
    });
  });
});

describe('a closed dialog', () => {
  it('is let go: after ten opened and closed the page holds what it held after the first', async () => {
    await closing(openBilling(browser, 'accountant', 'fr'), async (client) => {
      const { page } = client;
      const cdp = await client.context.newCDPSession(page);
      // What the page still holds once the garbage is gone: a dialog kept by a
      // subscription, an effect or its overlay would add its nodes and
      // listeners every time. Dead nodes leave the counters only once they
      // are swept, on background threads that a busy machine holds back, so
      // the counters are read again until they stop falling; what a leak
      // keeps never falls.
      const held = async () => {
        let counters = { nodes: Infinity, jsEventListeners: Infinity };
        for (let read = 0; read < 20; read++) {
          await cdp.send('HeapProfiler.collectGarbage');
          const next = await cdp.send('Memory.getDOMCounters');
          if (next.nodes >= counters.nodes && next.jsEventListeners >= counters.jsEventListeners) break;
          counters = next;
          await new Promise((later) => setTimeout(later, 100));
        }
        return { elements: await page.evaluate(() => document.getElementsByTagName('*').length), nodes: counters.nodes, listeners: counters.jsEventListeners };
      };
      const openAndClose = async () => {
        await page.locator('app-invoice-list tr.mat-mdc-row button.open').first().click();
        const dialog = await dialogReady(page);
        await dialog.locator('button.close').click();
        await dialog.waitFor({ state: 'detached' });
      };

      // Measured from the first close, not from before any dialog: the
      // component kit keeps the element last clicked (the close button, and
      // through it that one dialog) until the next click.
      await openAndClose();
      const first = await held();
      for (let time = 2; time <= 10; time++) await openAndClose();
      const tenth = await held();
      // One dialog is some hundreds of nodes and a hundred listeners: nine kept would show.
      assert.ok(tenth.elements <= first.elements + 20, `elements: ${first.elements} → ${tenth.elements}`);
      assert.ok(tenth.nodes <= first.nodes * 1.1, `nodes: ${first.nodes} → ${tenth.nodes}`);
      assert.ok(tenth.listeners <= first.listeners + 20, `listeners: ${first.listeners} → ${tenth.listeners}`);
    });
  });
});
