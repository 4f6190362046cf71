/**
 * The portal's record pages against the stand-in: the demo patient's own
 * records, each page's cards and their rules (drafts, balances, abnormal
 * rows), the PDFs through the desktop host (once however fast the button is
 * pressed again) and a tab, requests carrying only
 * the page, markup shown as text, a failed load told apart from an empty list,
 * and a page past the last one that leads back to the first.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { COMMANDS, commandsSent, foregroundCalls } from '../support/fake-bridge';
import { holdAnswers } from '../support/page';
import { type Lang, api } from '../support/session';
import { PATIENT, answerList, apiRequests, cardTexts, openPortal, pageOf, waitForCards } from './portal-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const CACHE = 'C:\\Users\\awa\\AppData\\Local\\korvel';
const MARKUP = '<img src=x onerror="window.__hacked=1"><b>Dr Gras</b>';

function invoice(change: Record<string, unknown>) {
  return {
    id: 1,
    number: 'FAC-2026-00001',
    status: 'issued',
    patient: 8,
    patient_display: 'Ousmane Gueye',
    doctor: 1,
    issue_date: '2026-03-05',
    currency: 'XOF',
    lines: [],
    total_amount: '15000.00',
    vat_amount: '0.00',
    vat_rate: '0.0000',
    amount_paid: '0.00',
    balance_due: '15000.00',
    ...change,
  };
}

const INVOICES = pageOf([
  invoice({ id: 1, number: null, status: 'draft', balance_due: '15000.00' }),
  invoice({ id: 2, number: 'FAC-2026-00002', status: 'cancelled', amount_paid: '5000.00', balance_due: '10000.00' }),
  invoice({ id: 3, number: 'FAC-2026-00003', status: 'paid', currency: 'EUR', total_amount: '120.50', amount_paid: '120.50', balance_due: '0.00' }),
]);

const TEXT = {
  invoices: {
    fr: [
      { number: 'Brouillon', total: 'Total : 15 000 F CFA', balance: 'Solde restant : 15 000 F CFA', pdf: '(none)' },
      { number: 'FAC-2026-00002', total: 'Total : 15 000 F CFA', balance: 'Solde restant : 10 000 F CFA', pdf: 'picture_as_pdf' },
      { number: 'FAC-2026-00003', total: 'Total : 120,50 €', balance: '(none)', pdf: 'picture_as_pdf' },
    ],
    en: [
      { number: 'Draft', total: 'Total: 15,000 F CFA', balance: 'Balance due: 15,000 F CFA', pdf: '(none)' },
      { number: 'FAC-2026-00002', total: 'Total: 15,000 F CFA', balance: 'Balance due: 10,000 F CFA', pdf: 'picture_as_pdf' },
      { number: 'FAC-2026-00003', total: 'Total: €120.50', balance: '(none)', pdf: 'picture_as_pdf' },
    ],
  },
  count: { fr: '3 médicament(s)', en: '3 medication(s)' },
  empty: {
    prescriptions: { fr: 'Vous n\u2019avez aucune prescription.', en: 'You have no prescriptions.' },
  },
  record: {
    fr: { allergies: 'Aucune allergie renseignée.', observations: 'Aucune observation.' },
    en: { allergies: 'No allergies recorded.', observations: 'No observations.' },
  },
  reference: { fr: 'Valeurs de référence : 0,7 – 1,1', en: 'Reference range : 0.7 – 1.1' },
  abnormal: { fr: 'Hors norme', en: 'Out of range' },
  recordEmpty: { fr: "Aucun dossier médical n'est encore associé à votre profil.", en: 'No medical record is linked to your profile yet.' },
} as const;

describe('invoices', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a draft reads "Draft" without PDF; a balance shows whatever the status; each in its own currency (${lang})`, async () => {
      await closing(openPortal(browser, '/portal', { lang }), async (client) => {
        const page = client.page;
        await answerList(page, '/billing/', INVOICES);
        await page.click('app-portal-shell a.menu-item[href="/portal/invoices"]');
        await waitForCards(page, 'app-portal-invoices');
        const cards = await cardTexts(page, 'app-portal-invoices', ['number', 'total', 'balance', 'pdf']);
        // Spaces of every kind read as one: the money format uses narrow ones.
        const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, ' ');
        assert.deepEqual(
          cards.map((card) => Object.fromEntries(Object.entries(card).map(([key, text]) => [key, plain(text)]))),
          TEXT.invoices[lang].map((card) => Object.fromEntries(Object.entries(card).map(([key, text]) => [key, plain(text)]))),
        );
        const balanceColour = await page.locator('app-portal-invoices .balance').first().evaluate((element) => getComputedStyle(element).color);
        const warning = await page.evaluate(() => {
          const probe = document.createElement('span');
          probe.style.color = 'var(--color-warning)';
          document.body.append(probe);
          const colour = getComputedStyle(probe).color;
          probe.remove();
          return colour;
        });
        assert.equal(balanceColour, warning);
      });
    });
  }
});

describe("the patient's own records", () => {
  it('every page reads with `page` only, shows his records and no one else\'s, and a record page with no query at all', async () => {
    await closing(openPortal(browser, '/portal/prescriptions', { lang: 'en' }), async (client) => {
      const page = client.page;
      for (const [route, list] of [
        ['prescriptions', 'app-portal-prescriptions'],
        ['lab-results', 'app-portal-lab-results'],
        ['invoices', 'app-portal-invoices'],
        ['appointments', 'app-portal-appointments'],
      ] as const) {
        await page.click(`app-portal-shell a.menu-item[href="/portal/${route}"]`);
        await waitForCards(page, list);
        assert.ok((await page.locator(`${list} .portal-card`).count()) > 0, `${route} shows cards`);
      }
      await page.click('app-portal-shell a.menu-item[href="/portal/medical-record"]');
      await page.locator('app-portal-medical-record .record').waitFor();

      const reads = apiRequests(client).filter((call) => call.startsWith('GET ') && !/\/(accounts\/me|clinics\/\d+)\/$/.test(call));
      assert.deepEqual(reads, [
        'GET /prescriptions/?page=1',
        'GET /laboratory/orders/?page=1',
        'GET /billing/?page=1',
        'GET /appointments/?page=1',
        'GET /medical-records/',
      ]);
      // The stand-in's own lists: nobody else's record reached the page.
      const text = await page.locator('app-portal-shell').textContent();
      assert.ok(!/Awa Diop|Cheikh Ndiaye/.test(text ?? ''));
      const own = await api<{ results: { patient_display: string }[] }>(PATIENT, 'GET', '/laboratory/orders/?page=1');
      assert.ok(own.results.every((order) => order.patient_display.startsWith('Ousmane Gueye')));
    });
  });

  it('a kept address past the last page shows the empty state and the way back to page 1, never a failure (en)', async () => {
    await closing(openPortal(browser, '/portal/invoices?page=99', { lang: 'en' }), async (client) => {
      const page = client.page;
      await waitForCards(page, 'app-portal-invoices');
      const empty = page.locator('app-portal-invoices app-list-empty-state');
      assert.equal((await empty.locator('p').textContent())?.trim(), 'You have no invoices.');
      assert.equal(await page.locator('app-portal-invoices app-load-failure').count(), 0);
      await empty.locator('button.first-page', { hasText: 'Back to page 1' }).click();
      await page.waitForURL((url) => url.search === '');
      await waitForCards(page, 'app-portal-invoices');
      assert.ok((await page.locator('app-portal-invoices .portal-card').count()) > 0);
      assert.deepEqual(apiRequests(client).filter((call) => call.startsWith('GET /billing/')), ['GET /billing/?page=99', 'GET /billing/?page=1']);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`prescriptions count their medications, PDF on validated ones only; lab rows: value, unit, abnormal mark, range (${lang})`, async () => {
      await closing(openPortal(browser, '/portal/appointments', { lang }), async (client) => {
        const page = client.page;
        const prescription = {
          id: 7,
          doctor_display: MARKUP,
          created_at: '2026-03-05T10:00:00Z',
          items: [{}, {}, {}],
        };
        await answerList(
          page,
          '/prescriptions/',
          pageOf([
            { ...prescription, id: 7, status: 'validated' },
            { ...prescription, id: 8, status: 'draft' },
            { ...prescription, id: 9, status: 'cancelled' },
          ]),
        );
        await page.click('app-portal-shell a.menu-item[href="/portal/prescriptions"]');
        await waitForCards(page, 'app-portal-prescriptions');
        const cards = await cardTexts(page, 'app-portal-prescriptions', ['count', 'doctor', 'pdf']);
        assert.deepEqual(
          cards.map((card) => [card.count, card.doctor, card.pdf === '(none)' ? 'no PDF' : 'PDF']),
          [
            [TEXT.count[lang], MARKUP, 'PDF'],
            [TEXT.count[lang], MARKUP, 'no PDF'],
            [TEXT.count[lang], MARKUP, 'no PDF'],
          ],
        );
        assert.equal(await page.evaluate(() => (window as unknown as { __hacked?: number }).__hacked), undefined);
        assert.equal(await page.locator('app-portal-prescriptions img, app-portal-prescriptions b').count(), 0);

        await page.click('app-portal-shell a.menu-item[href="/portal/lab-results"]');
        await waitForCards(page, 'app-portal-lab-results');
        const glycemia = page.locator('app-portal-lab-results .item', { hasText: 'Glycémie à jeun' }).first();
        assert.equal((await glycemia.locator('.reference').textContent())?.trim(), TEXT.reference[lang]);
        const rows = await page.locator('app-portal-lab-results .item').evaluateAll((items) =>
          items.map((item) => ({
            value: item.querySelector('.value-text')?.textContent?.trim() ?? '',
            mark: item.querySelector('app-abnormal-mark span')?.textContent?.trim() ?? null,
            weight: getComputedStyle(item.querySelector('.value-text')!).fontWeight,
          })),
        );
        const marked = rows.filter((row) => row.mark !== null);
        assert.ok(marked.length > 0, 'the demo orders hold an abnormal result');
        for (const row of marked) {
          assert.equal(row.mark, TEXT.abnormal[lang]);
          assert.notEqual(row.value, '—');
          assert.equal(row.weight, '700');
        }
        assert.ok(rows.filter((row) => row.mark === null).every((row) => row.weight !== '700'));
      });
    });
  }

  it('a lab item without a result or with an empty value shows a dash; the attachment button only where there is one', async () => {
    await closing(openPortal(browser, '/portal/appointments', { lang: 'en' }), async (client) => {
      const page = client.page;
      const item = (id: number, result: unknown) => ({ id, test_name: `Test ${id}`, test_code: 'T', unit: 'g/L', reference_min: null, reference_max: '5', result });
      const result = (value: string, abnormal: boolean, attachment: string | null) => ({
        value,
        comment: '',
        is_abnormal: abnormal,
        entered_by_display: '',
        entered_at: '2026-03-05T10:00:00Z',
        correction_reason: null,
        attachment_name: attachment,
      });
      await answerList(
        page,
        '/laboratory/orders/',
        pageOf([
          {
            id: 1,
            number: 'LAB-2026-00001',
            status: 'validated',
            has_abnormal: true,
            doctor_display: 'Dr Mamadou Ndiaye',
            validated_at: '2026-03-05T10:00:00Z',
            items: [item(1, null), item(2, result('', true, null)), item(3, result('7', true, 'scan.pdf')), item(4, result('3', false, null))],
          },
        ]),
      );
      await page.click('app-portal-shell a.menu-item[href="/portal/lab-results"]');
      await waitForCards(page, 'app-portal-lab-results');
      const rows = await page.locator('app-portal-lab-results .item').evaluateAll((items) =>
        items.map((row) => [
          row.querySelector('.value-text')?.textContent?.trim(),
          !!row.querySelector('app-abnormal-mark'),
          row.querySelector('.reference')?.textContent?.trim(),
          !!row.querySelector('button.document'),
        ]),
      );
      assert.deepEqual(rows, [
        ['—', false, 'Reference range : ≤ 5', false],
        ['—', false, 'Reference range : ≤ 5', false],
        ['7 g/L', true, 'Reference range : ≤ 5', true],
        ['3 g/L', false, 'Reference range : ≤ 5', false],
      ]);
      assert.equal((await page.locator('app-portal-lab-results .heading').textContent())?.trim(), 'LAB-2026-00001 — Dr Mamadou Ndiaye');
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`the medical record keeps its line breaks and says what is not recorded; a failure offers a retry (${lang})`, async () => {
      await closing(openPortal(browser, '/portal/appointments', { lang }), async (client) => {
        const page = client.page;
        let fail = true;
        await page.route(`${API_BASE}/medical-records/`, async (route) => {
          if (fail) return route.fulfill({ status: 503, json: { code: 'down', message: 'Base indisponible.', field: null } });
          return route.fulfill({
            json: pageOf([
              { id: 1, patient_display: '', allergies: '', medical_history: 'Paludisme en 2024.\nAppendicectomie en 2019.', observations: '' },
              { id: 2, patient_display: '', allergies: 'Second record', medical_history: '', observations: '' },
            ]),
          });
        });
        await page.click('app-portal-shell a.menu-item[href="/portal/medical-record"]');
        const failure = page.locator('app-portal-medical-record app-load-failure');
        await failure.waitFor();
        assert.equal((await failure.locator('p').textContent())?.trim(), 'Base indisponible.');
        assert.ok(!((await page.locator('app-portal-medical-record').textContent()) ?? '').includes(TEXT.recordEmpty[lang]));
        fail = false;
        await failure.locator('button.retry').click();
        const record = page.locator('app-portal-medical-record .record');
        await record.waitFor();
        assert.equal(await record.locator('.history .text').evaluate((element) => (element as HTMLElement).innerText), 'Paludisme en 2024.\nAppendicectomie en 2019.');
        assert.equal((await record.locator('.allergies').textContent())?.includes(TEXT.record[lang].allergies), true);
        assert.equal((await record.locator('.observations').textContent())?.includes(TEXT.record[lang].observations), true);
        assert.ok(!((await record.textContent()) ?? '').includes('Second record'));
      });
    });
  }
});

describe('documents', () => {
  it('inside the desktop host an invoice PDF, double-clicked, is fetched, written to the documents folder and opened once', async () => {
    const client = await openPortal(browser, '/portal/invoices', {
      lang: 'fr',
      bridge: {
        [COMMANDS.resolveDirectory]: { value: CACHE },
        [COMMANDS.joinPaths]: { value: `${CACHE}\\documents\\facture.pdf` },
      },
    });
    try {
      const page = client.page;
      await waitForCards(page, 'app-portal-invoices');
      const pdfAddress = /\/billing\/\d+\/pdf\/$/;
      const release = await holdAnswers(page, pdfAddress);
      await page.locator('app-portal-invoices .portal-card button.pdf').first().dblclick();
      // The card waits from the press until the viewer opens: no second request, no second viewer.
      await page.locator('app-portal-invoices .portal-card button.pdf[aria-busy="true"]:disabled').waitFor();
      const answered = page.waitForResponse((r) => pdfAddress.test(r.url()));
      release();
      const response = await answered;
      assert.equal(response.status(), 200);
      const pdf = [...(await response.body())];
      assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), '%PDF-');
      const calls = await commandsSent(page, 5);
      assert.equal(calls[1]?.command, COMMANDS.writeFile);
      assert.deepEqual(calls[1]?.args, pdf);
      assert.deepEqual(calls[4], { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\facture.pdf` } });
      await page.waitForFunction(() => {
        const pressed = document.querySelector<HTMLButtonElement>('app-portal-invoices .portal-card button.pdf');
        return pressed !== null && !pressed.disabled && !pressed.hasAttribute('aria-busy');
      });
      assert.equal((await foregroundCalls(page)).length, 5);
      assert.equal(apiRequests(client).filter((call) => pdfAddress.test(call)).length, 1);
    } finally {
      await client.close();
    }
  });

  it('in a plain browser the prescription, the lab report and an attachment open in a tab', async () => {
    await closing(openPortal(browser, '/portal/prescriptions', { lang: 'en' }), async (client) => {
      const page = client.page;
      const open = async (button: string, address: RegExp) => {
        const opening = nextPdfTab(client);
        const answered = page.waitForResponse((r) => address.test(r.url()));
        await page.locator(button).first().click();
        const { tab, address: shownAt } = await opening;
        assert.equal((await answered).status(), 200);
        assert.match(await shownAt, /^blob:/);
        await tab.close();
      };
      await waitForCards(page, 'app-portal-prescriptions');
      await open('app-portal-prescriptions button.pdf', /\/prescriptions\/\d+\/pdf\/$/);
      await page.click('app-portal-shell a.menu-item[href="/portal/lab-results"]');
      await waitForCards(page, 'app-portal-lab-results');
      await open('app-portal-lab-results .card-head button.pdf', /\/laboratory\/orders\/\d+\/pdf\/$/);
      await open('app-portal-lab-results button.document', /\/laboratory\/orders\/\d+\/items\/\d+\/attachment\/$/);
    });
  });
});
