/**
 * The header's search box against the stand-in, in French and English: one
 * request per pause in typing, trimmed; the panel's states; Escape; a failed
 * answer; each kind of hit opening its page; a name made of markup.
 */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import type { Browser, Page, Route } from 'playwright-core';

import { API_BASE, type Client } from '../support/client';
import { eventually, pause } from '../support/page';
import { standIn } from '../support/stand-in';
import { type Lang, api, openAs } from '../support/session';
import { ListPageHarness } from '../support/harnesses';
import { browserForFile } from '../support/test-file';

const SEARCH_URL = `${API_BASE}/search/`;

const TEXTS = {
  fr: { noResults: 'Aucun résultat', patients: 'Patients', doctors: 'Médecins', appointments: 'Rendez-vous' },
  en: { noResults: 'No results', patients: 'Patients', doctors: 'Doctors', appointments: 'Appointments' },
} as const;

/** A patient whose name is markup: the panel must show it as typed. */
const MARKUP_PATIENT = {
  first_name: '<b>Gras</b>',
  last_name: 'Balisé',
  phone: '+221 77 000 00 01',
  email: '',
  date_of_birth: '1990-01-01',
  gender: 'female',
  blood_type: 'unknown',
  national_id: '',
};

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

/** The `q` of each search the page sent, in order. */
function searches(client: Client): string[] {
  return client.requests
    .filter((request) => request.url().startsWith(SEARCH_URL) && request.method() === 'GET')
    .map((request) => new URL(request.url()).searchParams.get('q') ?? '');
}

const box = (page: Page) => page.locator('app-global-search input');
const panel = (page: Page) => page.locator('app-global-search .panel');

/** The panel's lines: group labels, hit titles and subtitles, the no-result line. */
async function panelLines(page: Page): Promise<string[]> {
  const lines = await panel(page).locator('.group-label, .hit-title, .no-results').allTextContents();
  return lines.map((line) => line.trim());
}

/** The panel once no answer is awaited: no spinner, and hits or the no-result line. */
async function answered(page: Page): Promise<string[]> {
  await page.waitForFunction(() => {
    const search = document.querySelector('app-global-search');
    return !!search && !search.querySelector('mat-spinner') && !!search.querySelector('.panel .hit, .panel .no-results');
  });
  return panelLines(page);
}

/**
 * Empties the box the way a user would and waits for the panel to be gone;
 * then the pause after the emptied box runs out on the page's clock, so the
 * hits of the text before are dropped: a next text would show them until
 * its own answer, as if they were its.
 */
async function clear(page: Page): Promise<void> {
  await box(page).fill('');
  await page.keyboard.press('Escape');
  await panel(page).waitFor({ state: 'detached' });
  await page.clock.runFor(400);
}

for (const lang of ['fr', 'en'] as Lang[]) {
  describe(`the header search (${lang})`, () => {
    const t = TEXTS[lang];
    let client: Client;
    before(async () => {
      client = await openAs(browser, 'secretary', '/patients', { lang, viewport: { width: 1440, height: 900 }, clock: new Date() });
      await new ListPageHarness(client.page, 'app-patient-list').settled();
    });
    after(() => client?.close());

    it('sends one trimmed request 300 ms after the last key, none under two characters', async () => {
      const { page } = client;
      const sent = searches(client).length;
      await box(page).click();
      // The keys go in on the page's own clock, which stands still between
      // them: a busy machine can neither stretch a gap past the wait nor make
      // the wait look short.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await box(page).press('d');
      await page.clock.runFor(450);
      await page.clock.resume();
      await pause(150);
      assert.equal(await panel(page).count(), 0, 'no panel for one character');
      assert.equal(searches(client).length, sent);

      // 200 ms apart, each key starts the wait again; nothing is sent a moment
      // short of it, and the search goes within a few frames of its end.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      try {
        for (const key of ['i', 'o']) {
          await box(page).press(key);
          await page.clock.runFor(200);
        }
        await box(page).press('p');
        await page.clock.runFor(299);
        await pause(150);
        assert.equal(searches(client).length, sent);
        await page.clock.runFor(50);
        await eventually(() => searches(client).length > sent, 'the search at the end of the wait');
      } finally {
        await page.clock.resume();
      }
      const lines = await answered(page);
      assert.deepEqual(lines.slice(0, 2), [t.patients, 'Awa Diop']);
      assert.ok(lines.slice(2).every((line) => line === t.appointments || line === 'Awa Diop'), lines.join(' | '));
      await pause(400);
      assert.deepEqual(searches(client).slice(sent), ['diop']);

      // Blanks around the text are not sent; one letter and a blank sends nothing and finds nothing.
      await box(page).fill('  awa diop  ');
      await eventually(() => searches(client).at(-1) === 'awa diop', 'the trimmed search');
      await box(page).fill('a ');
      // The hits found before stay until the pause after the key has run out.
      await panel(page).locator('.no-results').waitFor();
      await pause(450);
      assert.equal(searches(client).at(-1), 'awa diop');
      assert.deepEqual(await panelLines(page), [t.noResults]);
      await clear(page);
    });

    it('shows nothing but the panel while the answer is on its way, then the groups with hits', async () => {
      const { page } = client;
      let release: () => void = () => {};
      const held = new Promise<void>((resolve) => (release = resolve));
      const hold = async (route: Route) => {
        await held;
        await route.fallback();
      };
      const isSearch = (url: URL) => url.href.startsWith(SEARCH_URL);
      await page.route(isSearch, hold);
      try {
        await box(page).fill('rythmologie');
        await page.locator('app-global-search mat-spinner').waitFor();
        assert.equal(await panel(page).isVisible(), true);
        assert.deepEqual(await panelLines(page), []);
        release();
        assert.deepEqual(await answered(page), [t.doctors, 'Dr Marième Diouf']);
      } finally {
        release();
        await page.unroute(isSearch, hold);
      }
    });

    it('Escape and a click outside close the panel; focusing again shows the same hits without a request', async () => {
      const { page } = client;
      await box(page).fill('rythmologie');
      await eventually(() => searches(client).at(-1) === 'rythmologie', 'the search');
      const shown = await answered(page);
      const sent = searches(client).length;
      await page.keyboard.press('Escape');
      await panel(page).waitFor({ state: 'detached' });
      assert.equal(await box(page).inputValue(), 'rythmologie');
      // Far from the panel, which may hang over the page's heading, on the
      // side menu's note on protected data, which does nothing: a spot taken
      // by its place in the window had landed on a row's Edit and opened the
      // patient's form.
      const outside = page.locator('.compliance-text');
      await outside.click();
      await box(page).focus();
      assert.deepEqual(await answered(page), shown);
      await outside.click();
      await panel(page).waitFor({ state: 'detached' });
      assert.equal(await page.locator('mat-dialog-container').count(), 0, 'a click outside opened a dialog');
      await box(page).click();
      assert.deepEqual(await answered(page), shown);
      assert.equal(searches(client).length, sent);
      await clear(page);
    });

    it('shows the no-result line after a failed search, and a name made of markup as text', async () => {
      const { page } = client;
      await standIn.forceAnswer('GET', '/search/', 500, { detail: 'boom' });
      try {
        await box(page).fill('gras');
        await eventually(() => searches(client).at(-1) === 'gras', 'the failed search');
        assert.deepEqual(await answered(page), [t.noResults]);
      } finally {
        await standIn.reset();
      }
      await api('secretary', 'POST', '/patients/', MARKUP_PATIENT);
      await box(page).fill('gras balise');
      assert.deepEqual(await answered(page), [t.patients, '<b>Gras</b> Balisé']);
      assert.equal(await panel(page).locator('.hit-title b').count(), 0);
      await clear(page);
    });

    it("opens each hit's page with exactly its query parameters, and empties the box", async () => {
      const { page } = client;
      type Hits = Record<string, { title: string; route: string; query_params: Record<string, string> }[]>;
      const { patients, appointments } = await api<Hits>('secretary', 'GET', '/search/?q=awa%20diop');
      const { doctors } = await api<Hits>('secretary', 'GET', '/search/?q=rythmologie');
      const cases = [
        { q: 'awa diop', group: t.patients, hit: patients[0], list: 'app-patient-list' },
        { q: 'awa diop', group: t.appointments, hit: appointments[0], list: 'app-appointment-list' },
        { q: 'rythmologie', group: t.doctors, hit: doctors[0], list: 'app-doctor-list' },
      ];
      for (const { q, group, hit, list } of cases) {
        await box(page).fill(q);
        await answered(page);
        // The first hit of its group: the server's first.
        await panel(page).locator(`.group[aria-label="${group}"] .hit`).first().click();
        const query = new URLSearchParams(hit.query_params).toString();
        const expected = query === '' ? hit.route : `${hit.route}?${query}`;
        await page.waitForURL((url) => `${url.pathname}${url.search}` === expected);
        // The router changes the address as the hit is chosen; the box is
        // drawn empty and the panel taken away at the page's next rendering,
        // which may come after. A patient's hit stays on the list already
        // shown, settled before that rendering, so the box is looked at once
        // the page has drawn it empty, as the user sees it.
        await page.waitForFunction(() => document.querySelector<HTMLInputElement>('app-global-search input')?.value === '');
        await new ListPageHarness(page, list).settled();
        assert.equal(client.path(), expected);
        assert.equal(await box(page).inputValue(), '');
        assert.equal(await panel(page).count(), 0);
      }
    });
  });
}
