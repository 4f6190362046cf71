/**
 * The laboratory's order list (status, search and page in the address; rows
 * opened by click or Enter; who may order) and the order form (the patient
 * picker and the consultations it offers, the catalogue, the body sent, the
 * order opened after sending, refusals).
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, type Client, closing } from '../support/client';
import { choose, clickPastSuggestions, eventually, noticeShown, openSelect, pickPatient, selectOptions } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { ListPageHarness } from '../support/harnesses';
import { errorLines, lastBody, readsSent, refusalsLand } from './clinical-helpers';
import { type ApiOrder, DETAIL, ORDER_FORM, ORDER_LIST, openLabList, testsByCode } from './laboratory-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const TEXT = {
  all: { fr: 'Toutes', en: 'All' },
  validated: { fr: 'Validé', en: 'Validated' },
  abnormal: { fr: 'Hors norme', en: 'Out of range' },
  empty: { fr: "Aucune demande d'examens.", en: 'No lab orders.' },
  none: { fr: 'Aucun', en: 'None' },
  noComplaint: { fr: 'Sans motif renseigné', en: 'No chief complaint recorded' },
  patientRequired: { fr: 'Patient requis', en: 'Patient is required' },
  testsRequired: { fr: 'Choisissez au moins un examen', en: 'Select at least one lab test' },
  created: { fr: "Demande d'examens envoyée au laboratoire.", en: 'Lab order sent to the laboratory.' },
  catalogEmpty: {
    fr: "Le catalogue est vide : l'administrateur doit d'abord y ajouter des examens.",
    en: 'The catalog is empty: an administrator must add lab tests first.',
  },
} as const;

const dialog = (page: Page) => page.locator(ORDER_FORM);
const query = (client: Client) => Object.fromEntries(new URL(client.path(), 'http://x').searchParams);

async function waitIdle(page: Page): Promise<void> {
  await page.waitForFunction((list) => !document.querySelector(`${list} mat-spinner`), ORDER_LIST);
}

/** The options of a select of the dialog; with `count`, once it shows that many. */
function optionsOf(page: Page, select: string, count?: number): Promise<string[]> {
  return selectOptions(page, dialog(page).locator(`${select} mat-select`), { count });
}

/** Waits until the consultation select shows no choice: none chosen, or "none", which it shows as no text. */
async function noConsultationShown(page: Page): Promise<void> {
  await dialog(page).locator('.consultation .mat-mdc-select-value', { hasText: /\S/ }).waitFor({ state: 'detached' });
}

describe('the order list', () => {
  it('keeps status, search and page in the address and opens a row by click or Enter', async () => {
    // A validated order with a value out of range, found by its patient's last name.
    const validated = await api<{ results: ApiOrder[] }>('labtech', 'GET', '/laboratory/orders/?status=validated&page_size=100');
    const target = validated.results.find((order) => order.has_abnormal)!;
    const lastName = target.patient_display.replace(/\s*\(.*$/, '').split(' ').at(-1)!.toLowerCase();
    await closing(openLabList(browser, 'labtech', '/laboratory?page=abc', { lang: 'fr' }), async (client) => {
      const page = client.page;
      assert.deepEqual(readsSent(client, 'laboratory/orders'), ['/laboratory/orders/?page=1'], 'a page that is not a number reads page 1');
      assert.equal(await page.locator(`${ORDER_LIST} button.new`).count(), 0, 'a technician does not order');

      await choose(page, `${ORDER_LIST} .status-filter mat-select`, TEXT.validated.fr);
      await waitIdle(page);
      assert.deepEqual(query(client), { status: 'validated' });
      await page.locator(`${ORDER_LIST} button.mat-mdc-paginator-navigation-next`).click();
      await page.waitForURL(/[?&]page=2/);
      await waitIdle(page);
      assert.deepEqual(query(client), { status: 'validated', page: '2' });

      await page.locator(`${ORDER_LIST} input[type="search"]`).pressSequentially(lastName);
      await page.waitForURL(new RegExp(`search=${lastName}`));
      await waitIdle(page);
      assert.deepEqual(query(client), { status: 'validated', search: lastName }, 'a search keeps the filter, drops the page');
      assert.equal(readsSent(client, 'laboratory/orders').at(-1), `/laboratory/orders/?page=1&status=validated&search=${lastName}`);
      // Every row found is validated; the out-of-range mark follows the tests.
      const rows = page.locator(`${ORDER_LIST} tr.order-row`);
      const abnormal = await api<{ results: ApiOrder[] }>('labtech', 'GET', `/laboratory/orders/?status=validated&search=${lastName}`);
      assert.equal(await rows.count(), abnormal.results.length);
      assert.ok(abnormal.results.length > 0);
      for (const text of await rows.allTextContents()) {
        assert.match(text, new RegExp(TEXT.validated.fr));
      }
      assert.equal(await page.locator(`${ORDER_LIST} td.tests app-abnormal-mark`).count(), abnormal.results.filter((order) => order.has_abnormal).length);

      await choose(page, `${ORDER_LIST} .status-filter mat-select`, TEXT.all.fr);
      await waitIdle(page);
      assert.deepEqual(query(client), { search: lastName }, 'the empty option removes the status');

      // Back in history: the search box follows the address.
      await page.goBack();
      await waitIdle(page);
      assert.equal(await page.locator(`${ORDER_LIST} input[type="search"]`).inputValue(), lastName);

      const first = target;
      await rows.filter({ hasText: first.number }).click();
      await page.waitForURL(`**/laboratory/orders/${first.id}`);
      await page.locator(`${DETAIL} h1`, { hasText: first.number }).waitFor();
      await page.goBack();
      await new ListPageHarness(page, ORDER_LIST).settled();
      await rows.filter({ hasText: first.number }).focus();
      await page.keyboard.press('Enter');
      await page.waitForURL(`**/laboratory/orders/${first.id}`);
    });
  });

  it('shows the new-order button only to a doctor with a profile, and a failed load as a failure', async () => {
    const cases = [
      { username: 'doctor', roles: undefined, shown: true },
      { username: 'admin', roles: undefined, shown: false },
      // The technician's account holds no doctor profile: the role alone does not make a prescriber.
      { username: 'labtech', roles: ['doctor'], shown: false },
    ];
    for (const { username, roles, shown } of cases) {
      await closing(openLabList(browser, username, '/laboratory', { lang: 'en', roles }), async (client) => {
        assert.equal(await client.page.locator(`${ORDER_LIST} button.new`).count(), shown ? 1 : 0, `${username} ${roles ?? ''}`);
        if (username === 'admin') {
          // A failed load says so and offers to try again, rather than reading as no orders.
          const page = client.page;
          await page.route(`${API_BASE}/laboratory/orders/?**`, (route) => route.fulfill({ status: 503, json: {} }));
          await choose(page, `${ORDER_LIST} .status-filter mat-select`, 'Completed');
          await page.locator(`${ORDER_LIST} app-load-failure`).waitFor();
          assert.equal(await page.getByText(TEXT.empty.en).count(), 0);
          await page.unroute(`${API_BASE}/laboratory/orders/?**`);
          await page.click(`${ORDER_LIST} app-load-failure button.retry`);
          await page.locator(`${ORDER_LIST} tr.order-row`).first().waitFor();
        }
      });
    }
  });
});

for (const lang of ['fr', 'en'] as Lang[]) {
  describe(`the order form (${lang})`, () => {
    it('picks a patient, offers only that patient’s consultations, sends the whole model and opens the order', async () => {
      await closing(openLabList(browser, 'doctor', '/laboratory', { lang, timeZone: 'Africa/Dakar' }), async (client) => {
        const page = client.page;
        await page.click(`${ORDER_LIST} button.new`);
        await dialog(page).waitFor();
        // Nothing asked about consultations while no patient is chosen.
        assert.deepEqual(await optionsOf(page, '.consultation'), [TEXT.none[lang]]);
        assert.equal(readsSent(client, 'consultations').length, 0);

        // The rules: a patient and at least one test.
        await dialog(page).locator(SUBMIT_BUTTON).click();
        await dialog(page).locator('mat-error', { hasText: TEXT.testsRequired[lang] }).waitFor();
        assert.deepEqual(await errorLines(dialog(page)), [TEXT.patientRequired[lang], TEXT.testsRequired[lang]]);

        await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
        const consultations = await api<{ results: { id: number; date: string; chief_complaint: string }[] }>(
          'doctor',
          'GET',
          '/consultations/?patient=1&page_size=50',
        );
        assert.ok(consultations.results.length > 0);
        // The page's own request may still be on its way.
        await eventually(() => readsSent(client, 'consultations').includes('/consultations/?patient=1&page_size=50'), 'the patient’s consultations asked for');
        const expected = await page.evaluate(
          ({ rows, locale, none }) =>
            rows.map((row) => `${new Date(row.date).toLocaleString(locale)} — ${row.chief_complaint ? row.chief_complaint.slice(0, 40) : none}`),
          { rows: consultations.results, locale: lang === 'fr' ? 'fr-FR' : 'en-US', none: TEXT.noComplaint[lang] },
        );
        // "None" is offered at once; the patient's consultations join it with the page's answer.
        const offered = await optionsOf(page, '.consultation', 1 + expected.length);
        assert.deepEqual(offered, [TEXT.none[lang], ...expected.map((text) => text.replace(/\s+/g, ' ').trim())]);
        await openSelect(page, dialog(page).locator('.consultation mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').nth(1).click();

        // Typing again drops the patient and the consultation; the list empties.
        await dialog(page).locator('app-patient-picker input').pressSequentially('x');
        await noConsultationShown(page);
        assert.deepEqual(await optionsOf(page, '.consultation'), [TEXT.none[lang]]);
        // Picking a patient resets the consultation to none.
        await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
        await openSelect(page, dialog(page).locator('.consultation mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').nth(1).click();
        await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
        // The kit's select shows no text for the option without a value.
        await noConsultationShown(page);
        await openSelect(page, dialog(page).locator('.consultation mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').nth(1).click();

        // Tests: the active catalogue, "name (code)"; the archived ones are not offered.
        const tests = await optionsOf(page, '.tests');
        assert.ok(tests.includes('Glycémie à jeun (GLY)'));
        assert.ok(!tests.some((text) => text.includes('(WIDAL)')));
        await openSelect(page, dialog(page).locator('.tests mat-select'));
        await page.locator('.cdk-overlay-pane mat-option', { hasText: '(GLY)' }).click();
        await page.locator('.cdk-overlay-pane mat-option', { hasText: '(K)' }).click();
        await page.keyboard.press('Escape');
        await dialog(page).locator('.clinical-note textarea').fill('À jeun depuis 22 h.');
        await dialog(page).locator(SUBMIT_BUTTON).click();
        await noticeShown(page, TEXT.created[lang]);
        await page.waitForURL(/\/laboratory\/orders\/\d+$/);
        const byCode = await testsByCode();
        assert.deepEqual(lastBody(client, 'POST', '/laboratory/orders/'), {
          patient: 1,
          consultation: consultations.results[0]!.id,
          tests: [byCode.get('GLY')!.id, byCode.get('K')!.id],
          clinical_note: 'À jeun depuis 22 h.',
        });
        await page.locator(`${DETAIL} .clinical-note`, { hasText: 'À jeun depuis 22 h.' }).waitFor();
      });
    });
  });
}

describe('the order form', () => {
  it('says so when the catalogue is empty, and lands refusals under every field the server may name', async () => {
    for (const test of (await testsByCode()).values()) {
      await api('admin', 'POST', `/laboratory/tests/${test.id}/archive/`, {});
    }
    await closing(openLabList(browser, 'doctor', '/laboratory', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click(`${ORDER_LIST} button.new`);
      await dialog(page).locator('mat-hint', { hasText: TEXT.catalogEmpty.en }).waitFor();
      await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
      await clickPastSuggestions(page, dialog(page).locator(SUBMIT_BUTTON));
      await dialog(page).locator('mat-error', { hasText: TEXT.testsRequired.en }).waitFor();
      assert.equal(client.requests.filter((request) => request.method() === 'POST').length, 0, 'nothing sent');

      // A refusal the server names a field for, with a test the page believes orderable.
      await page.route(`${API_BASE}/laboratory/tests/**`, (route) =>
        route.fulfill({ json: { count: 1, next: null, previous: null, results: [{ id: 1, code: 'GLY', name: 'Glycémie', price: '1', unit: '', reference_min: null, reference_max: null, is_active: true }] } }),
      );
      await page.click(`${ORDER_FORM} button.cancel`);
      await page.click(`${ORDER_LIST} button.new`);
      await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
      await openSelect(page, dialog(page).locator('.tests mat-select'));
      await page.locator('.cdk-overlay-pane mat-option').first().click();
      await page.keyboard.press('Escape');
      await dialog(page).locator(SUBMIT_BUTTON).click();
      await dialog(page).locator('.tests mat-error', { hasText: /is archived and can no longer be ordered/ }).waitFor();

      await refusalsLand(page, dialog(page), { url: `${API_BASE}/laboratory/orders/`, method: 'POST' }, {
        under: { patient: 'app-patient-picker', consultation: '.consultation', tests: '.tests', clinical_note: '.clinical-note' },
        inAlert: ['doctor', null],
      });
      assert.equal(await dialog(page).isVisible(), true, 'the dialog stays open');
    });
  });
});

