/**
 * The medical records against the stand-in: the patient filter and its
 * clearing, the allergies column, a save of untrimmed texts, a cancel that
 * sends nothing, a record that cannot be read, where refusals show.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { closing } from '../support/client';
import { notice, shownText } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { changesSent, findOne, lastBody, LISTS, openList, readsSent, refusalsLand } from './clinical-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LIST = LISTS['medical-records'];
const FORM = 'app-medical-record-form';

const TEXT = {
  title: { fr: 'Dossier médical — Awa Diop', en: 'Medical record — Awa Diop' },
  saved: { fr: 'Dossier médical enregistré avec succès.', en: 'Medical record saved.' },
  clear: { fr: 'Tous les patients', en: 'All patients' },
  unreadable: {
    fr: 'Impossible de charger cet enregistrement. Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    en: 'Unable to load this record. Server unreachable: check your internet connection and try again.',
  },
} as const;

interface Record {
  id: number;
  patient_display: string;
  allergies: string;
}

function dialog(page: Page): Locator {
  return page.locator(FORM);
}

function rowOf(page: Page, patient: string): Locator {
  return page.locator(`${LIST} tr`, { hasText: patient });
}

async function open(page: Page, patient: string): Promise<void> {
  await rowOf(page, patient).locator('button.open').click();
  await dialog(page).locator('textarea').first().waitFor();
}

describe('the list', () => {
  it('a patient filter lists that record alone; a search keeps it; clearing drops every parameter', async () => {
    const awa = await findOne<Record>('doctor', '/medical-records/?search=awa%20diop', (row) => row.patient_display === 'Awa Diop');
    const patient = (await findOne<{ id: number; first_name: string }>('doctor', '/patients/?search=awa%20diop', (p) => p.first_name === 'Awa')).id;
    await closing(openList(browser, 'doctor', 'medical-records', `?patient=${patient}&page=1`, { lang: 'en' }), async (client) => {
      const page = client.page;
      assert.deepEqual(await page.locator(`${LIST} td.patient`).allTextContents(), ['Awa Diop']);
      assert.ok(readsSent(client, 'medical-records').includes(`/medical-records/?page=1&patient=${patient}`));
      await page.locator(`${LIST} button.clear-patient`, { hasText: TEXT.clear.en }).waitFor();

      await page.locator(`${LIST} .search-field input`).fill('diop');
      await page.waitForURL((url) => url.searchParams.get('search') === 'diop');
      const url = new URL(page.url());
      assert.equal(url.searchParams.get('patient'), String(patient));
      assert.equal(url.searchParams.get('page'), null);

      await page.click(`${LIST} button.clear-patient`);
      await page.waitForURL((address) => address.pathname === '/medical-records' && address.search === '');
      await page.locator(`${LIST} td.patient`, { hasText: 'Cheikh Ndiaye' }).waitFor();
      assert.equal(await page.locator(`${LIST} button.clear-patient`).count(), 0);
      assert.equal(await page.locator(`${LIST} .search-field input`).inputValue(), '');
      assert.ok(awa.allergies.length > 0);
    });
  });

  it('allergies: a dash when empty, one line cut at 320 px with an ellipsis', async () => {
    await closing(openList(browser, 'doctor', 'medical-records', '?search=ndiaye', { lang: 'en' }), async (client) => {
      const page = client.page;
      assert.equal(await shownText(rowOf(page, 'Cheikh Ndiaye').locator('td .allergies')), '—');
      await page.locator(`${LIST} .search-field input`).fill('mendy');
      const cell = rowOf(page, 'Jean-Baptiste Mendy').locator('td .allergies');
      await cell.waitFor();
      // A long allergy list: stored through the API, the list read again.
      const record = await findOne<Record>('doctor', '/medical-records/?search=mendy', () => true);
      const long = 'Arachide (œdème de Quincke) ; pénicilline ; sulfamides ; aspirine ; iode ; latex ; fruits de mer ; pollens de graminées';
      await api('doctor', 'PUT', `/medical-records/${record.id}/`, { allergies: long, medical_history: '', observations: '' });
      await page.reload();
      await cell.waitFor();
      const box = await cell.evaluate((element) => {
        const style = getComputedStyle(element);
        return { width: element.getBoundingClientRect().width, overflow: style.textOverflow, wrap: style.whiteSpace, cut: element.scrollWidth > element.clientWidth };
      });
      assert.equal(box.width, 320);
      assert.deepEqual({ overflow: box.overflow, wrap: box.wrap, cut: box.cut }, { overflow: 'ellipsis', wrap: 'nowrap', cut: true });
    });
  });
});

describe('the record dialog', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`saves the three texts as typed, blanks included, and reloads the list (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'medical-records', '?search=awa%20diop', { lang }), async (client) => {
        const page = client.page;
        await open(page, 'Awa Diop');
        assert.equal(await shownText(dialog(page).locator('h2')), TEXT.title[lang]);
        const [allergies, history, observations] = await dialog(page).locator('textarea').all();
        assert.equal(await allergies!.inputValue(), 'Pénicilline (urticaire généralisée en 2012).');
        await allergies!.fill('  Pénicilline ; latex  ');
        await history!.fill('');
        await observations!.fill('\nSuivi mensuel.\n');
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        await dialog(page).waitFor({ state: 'detached' });
        assert.equal(await notice(page), TEXT.saved[lang]);
        const id = changesSent(client, 'medical-records')[0]!.split('/').at(-2);
        assert.deepEqual(changesSent(client, 'medical-records'), [`PUT /medical-records/${id}/`]);
        assert.deepEqual(lastBody(client, 'PUT', `/medical-records/${id}/`), {
          allergies: '  Pénicilline ; latex  ',
          medical_history: '',
          observations: '\nSuivi mensuel.\n',
        });
        await page.locator(`${LIST} td .allergies`, { hasText: 'Pénicilline ; latex' }).waitFor();
      });
    });
  }

  it('cancel after editing sends nothing and leaves the list as it is; so does the close button', async () => {
    await closing(openList(browser, 'doctor', 'medical-records', '?search=awa%20diop', { lang: 'en' }), async (client) => {
      const page = client.page;
      const listReads = () => readsSent(client, 'medical-records').filter((read) => read.startsWith('/medical-records/?')).length;
      const before = listReads();
      for (const button of ['button.cancel', 'button.close']) {
        await open(page, 'Awa Diop');
        await dialog(page).locator('textarea').first().fill('Rien');
        await page.click(`${FORM} ${button}`);
        await dialog(page).waitFor({ state: 'detached' });
      }
      assert.deepEqual(changesSent(client, 'medical-records'), []);
      assert.equal(listReads(), before);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a record that cannot be read shows why and a retry, never a form to save (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'medical-records', '?search=awa%20diop', { lang }), async (client) => {
        const page = client.page;
        await page.route(/\/medical-records\/\d+\/$/, (route) => route.abort('connectionrefused'));
        await rowOf(page, 'Awa Diop').locator('button.open').click();
        assert.equal(await shownText(dialog(page).locator('app-load-failure [role="alert"] p')), TEXT.unreadable[lang]);
        assert.equal(await dialog(page).locator(`textarea, ${SUBMIT_BUTTON}`).count(), 0);
        await page.unroute(/\/medical-records\/\d+\/$/);
        await dialog(page).locator('app-load-failure button.retry').click();
        await dialog(page).locator('textarea').first().waitFor();
        assert.equal(await dialog(page).locator(SUBMIT_BUTTON).count(), 1);
        assert.equal(await shownText(dialog(page).locator('h2')), TEXT.title[lang]);
      });
    });
  }

  it('a refusal naming a text shows under it; any other in the alert line', async () => {
    await closing(openList(browser, 'doctor', 'medical-records', '?search=awa%20diop', { lang: 'en' }), async (client) => {
      const page = client.page;
      await open(page, 'Awa Diop');
      await refusalsLand(page, dialog(page), { url: /\/medical-records\/\d+\/$/, method: 'PUT' }, {
        under: { allergies: '.allergies', medical_history: '.history', observations: '.observations' },
        inAlert: ['patient'],
      });
      assert.equal(await dialog(page).count(), 1, 'the dialog stays open');
    });
  });
});
