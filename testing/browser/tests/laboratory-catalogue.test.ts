/**
 * The administrator's test catalogue: the list and its search, kept in the
 * page; creating and editing a test with its rules and bodies; archiving and
 * restoring; refusals under the field the server names.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { errorLines, lastBody, readsSent, refusalsLand } from './clinical-helpers';
import { type ApiTest, TEST_FORM, TEST_LIST, labChanges, openLabList, testsByCode } from './laboratory-helpers';
import { noticeShown, shownValue } from '../support/page';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const TEXT = {
  title: { fr: "Catalogue d'examens", en: 'Lab test catalog' },
  empty: { fr: 'Aucun examen dans le catalogue.', en: 'No lab tests in the catalog.' },
  saved: { fr: 'Examen enregistré.', en: 'Lab test saved.' },
  archived: { fr: 'Examen archivé.', en: 'Lab test archived.' },
  restored: { fr: 'Examen restauré.', en: 'Lab test restored.' },
  codeRequired: { fr: 'Code requis', en: 'Code is required' },
  nameRequired: { fr: 'Nom requis', en: 'Name is required' },
  priceNotNegative: { fr: 'Le prix ne peut pas être négatif', en: 'Price cannot be negative' },
  maxBelowMin: {
    fr: 'La valeur maximale doit être supérieure ou égale à la valeur minimale',
    en: 'The upper limit must be greater than or equal to the lower limit',
  },
  invalidBound: { fr: 'Saisissez un nombre valide (deux décimales au plus).', en: 'Enter a valid number (at most two decimals).' },
  codeTaken: { fr: "Ce code est déjà celui de l'examen « Glycémie à jeun ».", en: 'This code already belongs to the lab test “Glycémie à jeun”.' },
  loadedBound: { fr: '2,5', en: '2.5' },
  glycemiaRange: { fr: '0,7 – 1,1', en: '0.7 – 1.1' },
  hdlRange: { fr: '≥ 0,4', en: '≥ 0.4' },
  potassiumRange: { fr: '≥ 2,5', en: '≥ 2.5' },
} as const;

const form = (page: Page) => page.locator(TEST_FORM);
const input = (page: Page, name: string) => form(page).locator(`.${name} input`);
const row = (page: Page, code: string) => page.locator(`${TEST_LIST} tr.mat-mdc-row`, { has: page.locator('td.code', { hasText: new RegExp(`^\\s*${code}\\s*$`) }) });

/** Typed as a person types, so that each keystroke's request goes out on its own. */
async function typeSearch(page: Page, text: string): Promise<void> {
  await page.locator(`${TEST_LIST} input[type="search"]`).pressSequentially(text, { delay: 150 });
}

async function waitIdle(page: Page): Promise<void> {
  await page.waitForFunction((list) => !document.querySelector(`${list} mat-spinner`), TEST_LIST);
}

for (const lang of ['fr', 'en'] as Lang[]) {
  describe(`the catalogue (${lang})`, () => {
    it('lists tests with their ranges and prices, searches at each keystroke from page 1, archives and restores', async () => {
      await closing(openLabList(browser, 'admin', '/lab-tests', { lang }), async (client) => {
        const page = client.page;
        assert.equal(await page.locator(`${TEST_LIST} h1`).textContent(), TEXT.title[lang]);
        // Ranges of every shape, a zero bound included, from the server's decimal text, written in the language.
        const cells = async (code: string) => (await row(page, code).locator('td').allTextContents()).map((text) => text.trim());
        const gly = await cells('GLY');
        assert.deepEqual(gly.slice(0, 4), ['GLY', 'Glycémie à jeun', 'g/L', TEXT.glycemiaRange[lang]]);
        assert.match(gly[4]!, /3[\s\u202f\u00a0,.]?800/);
        assert.equal((await cells('CRP'))[3], '≤ 6');
        assert.equal((await cells('HDL'))[3], TEXT.hdlRange[lang]);
        assert.equal((await cells('BILI'))[3], '0 – 10');
        assert.deepEqual((await cells('NFS')).slice(2, 4), ['—', '—']);

        // Page 2, then a search: back to page 1; every keystroke asks again, spaces alone ask for everything.
        const secondPage = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/laboratory/tests/?page=2`));
        await page.locator(`${TEST_LIST} button.mat-mdc-paginator-navigation-next`).click();
        await secondPage;
        await waitIdle(page);
        const before = readsSent(client, 'laboratory/tests').length;
        await typeSearch(page, ' gl');
        await waitIdle(page);
        assert.deepEqual(readsSent(client, 'laboratory/tests').slice(before), [
          '/laboratory/tests/?page=1',
          '/laboratory/tests/?page=1&search=g',
          '/laboratory/tests/?page=1&search=gl',
        ]);
        assert.equal(client.path(), '/lab-tests', 'the address keeps nothing');
        await page.locator(`${TEST_LIST} input[type="search"]`).fill('zzz');
        await page.locator(`${TEST_LIST} app-list-empty-state`, { hasText: TEXT.empty[lang] }).waitFor();
        await page.locator(`${TEST_LIST} input[type="search"]`).fill('kali');
        await row(page, 'K').waitFor();

        // Archive: an empty JSON object, the notice, the row dimmed with edit disabled; restore likewise.
        await row(page, 'K').locator('button.archive').click();
        await noticeShown(page, TEXT.archived[lang]);
        assert.deepEqual(lastBody(client, 'POST', '/archive/'), {});
        await row(page, 'K').locator('button.restore').waitFor();
        assert.equal(await row(page, 'K').locator('button.edit').isDisabled(), true);
        assert.equal(await row(page, 'K').getAttribute('class').then((names) => names?.includes('archived')), true);
        await row(page, 'K').locator('button.restore').click();
        await noticeShown(page, TEXT.restored[lang]);
        await row(page, 'K').locator('button.archive').waitFor();
        const k = (await testsByCode()).get('K')!;
        assert.deepEqual(labChanges(client), [`POST /laboratory/tests/${k.id}/archive/`, `POST /laboratory/tests/${k.id}/restore/`]);
      });
    });

    it('creates and edits tests with every key, refuses what the rules refuse, shows server refusals under their field', async () => {
      await closing(openLabList(browser, 'admin', '/lab-tests', { lang }), async (client) => {
        const page = client.page;
        await page.click(`${TEST_LIST} button.new`);
        await form(page).waitFor();
        // Rules: code and name required, a negative price, an upper bound below the lower one.
        await input(page, 'price').fill('-1');
        await input(page, 'reference-min').fill('10');
        await input(page, 'reference-max').fill('5');
        await form(page).locator(SUBMIT_BUTTON).click();
        await form(page).locator('mat-error', { hasText: TEXT.maxBelowMin[lang] }).waitFor();
        assert.deepEqual(await errorLines(form(page)), [TEXT.codeRequired[lang], TEXT.priceNotNegative[lang], TEXT.nameRequired[lang], TEXT.maxBelowMin[lang]]);
        // Equal bounds pass; a price of 0 passes.
        await input(page, 'reference-max').fill('10');
        await input(page, 'price').fill('0');
        await input(page, 'code').fill('GLY');
        await input(page, 'name').fill('Glycémie capillaire');
        await input(page, 'unit').fill('g/L');
        await form(page).locator(SUBMIT_BUTTON).click();
        // A used code, refused by the server under the code.
        await form(page).locator('.code mat-error', { hasText: TEXT.codeTaken[lang] }).waitFor();
        assert.deepEqual(lastBody(client, 'POST', '/laboratory/tests/'), {
          code: 'GLY',
          name: 'Glycémie capillaire',
          price: 0,
          unit: 'g/L',
          reference_min: 10,
          reference_max: 10,
        });
        // A bound of three decimals is the server's to refuse, under the lower limit with its reason.
        await input(page, 'code').fill('GLYC');
        await input(page, 'reference-min').fill('0.125');
        await input(page, 'reference-max').fill('');
        await form(page).locator(SUBMIT_BUTTON).click();
        await form(page).locator('.reference-min mat-error', { hasText: TEXT.invalidBound[lang] }).waitFor();
        await input(page, 'reference-min').fill('0.5');
        await form(page).locator(SUBMIT_BUTTON).click();
        await noticeShown(page, TEXT.saved[lang]);
        await form(page).waitFor({ state: 'detached' });
        assert.deepEqual(lastBody(client, 'POST', '/laboratory/tests/'), {
          code: 'GLYC',
          name: 'Glycémie capillaire',
          price: 0,
          unit: 'g/L',
          reference_min: 0.5,
          reference_max: null,
        });

        // Editing "2.50" and null shows 2.5 in the language and an empty field; clearing a bound sends null, all six keys every time.
        const k = (await testsByCode()).get('K')!;
        await api<ApiTest>('admin', 'PATCH', `/laboratory/tests/${k.id}/`, { reference_min: 2.5, reference_max: null });
        await page.locator(`${TEST_LIST} input[type="search"]`).fill('kali');
        await row(page, 'K').locator('td.reference', { hasText: TEXT.potassiumRange[lang] }).waitFor();
        await row(page, 'K').locator('button.edit').click();
        // The dialog is on the page from the click; its fields are filled at the next rendering.
        assert.equal(await shownValue(input(page, 'reference-min')), TEXT.loadedBound[lang]);
        assert.equal(await input(page, 'reference-max').inputValue(), '');
        assert.equal(await input(page, 'price').inputValue(), '4000');
        await input(page, 'reference-min').fill('');
        await form(page).locator(SUBMIT_BUTTON).click();
        await noticeShown(page, TEXT.saved[lang]);
        const patch = client.requests.filter((request) => request.method() === 'PATCH').at(-1)!;
        assert.equal(new URL(patch.url()).pathname, `/api/v1/laboratory/tests/${k.id}/`);
        assert.deepEqual(patch.postDataJSON(), { code: 'K', name: 'Kaliémie', price: 4000, unit: 'mmol/L', reference_min: null, reference_max: null });
        await row(page, 'K').locator('td.reference', { hasText: '—' }).waitFor();
      });
    });
  });
}

describe('failures', () => {
  it('a failed load shows its reason; refusals land under every field the server may name, anything else in the alert line', async () => {
    await closing(openLabList(browser, 'admin', '/lab-tests', { lang: 'en' }), async (client) => {
      const page = client.page;
      // A failed load says so and offers to try again, rather than reading as an empty catalogue.
      await page.route(`${API_BASE}/laboratory/tests/?**`, (route) => route.fulfill({ status: 503, json: {} }));
      await page.locator(`${TEST_LIST} input[type="search"]`).fill('gly');
      await page.locator(`${TEST_LIST} app-load-failure`).waitFor();
      assert.equal(await page.getByText(TEXT.empty.en).count(), 0);
      await page.unroute(`${API_BASE}/laboratory/tests/?**`);
      await page.click(`${TEST_LIST} app-load-failure button.retry`);
      await row(page, 'GLY').waitFor();

      await page.click(`${TEST_LIST} button.new`);
      await input(page, 'code').fill('X1');
      await input(page, 'name').fill('Test');
      await refusalsLand(page, form(page), { url: `${API_BASE}/laboratory/tests/`, method: 'POST' }, {
        under: { code: '.code', price: '.price', name: '.name', unit: '.unit', reference_min: '.reference-min', reference_max: '.reference-max' },
        inAlert: ['is_active', null],
      });
    });
  });
});
