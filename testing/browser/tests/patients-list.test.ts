/**
 * The patient list against the stand-in: the address holds the search, the
 * gender and the page, past the last one too; each role's buttons;
 * deactivation with its question, double-clicked too, and by the keyboard
 * with the key that asked pressed again or held;
 * emergency access; a name made of markup.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { API_BASE, type Client, closing } from '../support/client';
import { choose, notice, pause, tabTo } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { listSettled, openPatients, patientCalls, rowNames } from './patients-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

describe('search, filter and page in the address', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a burst of typing makes one request 300 ms after the last key, back on page 1 (${lang})`, async () => {
      await closing(openPatients(browser, 'secretary', '/patients?page=2&gender=female', { lang, clock: new Date() }), async (client) => {
        const { page } = client;
        const before = patientCalls(client).length;
        // The keys go in 200 ms apart on the page's own clock, which stands
        // still between them: a busy machine can neither stretch a gap past
        // the wait nor make the wait look short. Each key starts the wait again.
        await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
        const search = page.locator('input[name="search"]');
        for (const key of ['d', 'i']) {
          await search.press(key);
          await page.clock.runFor(200);
        }
        await search.press('o');
        await page.clock.runFor(299);
        // A moment short of the wait after the last key: nothing has reached the address yet.
        await pause(150);
        assert.equal(client.path(), '/patients?page=2&gender=female');
        assert.equal(patientCalls(client).length, before);
        // The wait ends on the page's clock, not on a later real one.
        const searched = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/patients/?`) && response.url().includes('search=dio'));
        await page.clock.runFor(1);
        await page.waitForURL(/search=dio/);
        await page.clock.resume();
        // The rows of that search, not those still shown from before it; then a moment for a second request that must not come.
        await searched;
        await listSettled(client.page);
        await pause(400);

        assert.equal(client.path(), '/patients?gender=female&search=dio');
        assert.deepEqual(patientCalls(client).slice(before), ['GET /patients/?page=1&search=dio&gender=female']);
        assert.deepEqual(await rowNames(client.page), ['Awa Diop']);
      });
    });
  }

  it('sends blanks as typed, and an emptied box removes the search', async () => {
    await closing(openPatients(browser, 'secretary'), async (client) => {
      const box = client.page.locator('input[name="search"]');
      await box.fill(' diop ');
      await client.page.waitForURL(/search=/);
      await listSettled(client.page);
      assert.equal(client.path(), '/patients?search=%20diop%20');
      assert.equal(patientCalls(client).at(-1), 'GET /patients/?page=1&search=%20diop%20');

      await box.fill('');
      await client.page.waitForURL((url) => !url.search.includes('search'));
      await listSettled(client.page);
      assert.equal(patientCalls(client).at(-1), 'GET /patients/?page=1');
    });
  });

  it('turning pages keeps the search; a gender chosen on page 2 returns to page 1 and keeps it too', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=a', { lang: 'en' }), async (client) => {
      await client.page.click('.mat-mdc-paginator-navigation-next');
      await client.page.waitForURL(/page=2/);
      await listSettled(client.page);
      assert.equal(client.path(), '/patients?search=a&page=2');
      assert.equal(patientCalls(client).at(-1), 'GET /patients/?page=2&search=a');
      assert.equal((await client.page.locator('.mat-mdc-paginator-range-label').textContent())?.trim(), '21 – 38 of 38');

      await choose(client.page, '.gender-filter mat-select', 'Female');
      await client.page.waitForURL(/gender=female/);
      await listSettled(client.page);
      assert.equal(client.path(), '/patients?search=a&gender=female');
      assert.equal(patientCalls(client).at(-1), 'GET /patients/?page=1&search=a&gender=female');

      await choose(client.page, '.gender-filter mat-select', 'All');
      await client.page.waitForURL((url) => !url.search.includes('gender'));
      assert.equal(client.path(), '/patients?search=a');
    });
  });

  it('a kept address past the last page shows the empty state and the way back to page 1, never a failure', async () => {
    await closing(openPatients(browser, 'secretary', '/patients?page=999&gender=female'), async (client) => {
      const { page } = client;
      const empty = page.locator('app-patient-list app-list-empty-state');
      assert.equal((await empty.locator('p').textContent())?.trim(), 'Aucun patient trouvé');
      assert.equal(await page.locator('app-patient-list app-load-failure, app-patient-list mat-paginator').count(), 0);
      await empty.locator('button.first-page', { hasText: 'Revenir à la page 1' }).click();
      await page.waitForURL((url) => !url.search.includes('page='));
      await listSettled(page);
      assert.equal(client.path(), '/patients?gender=female');
      assert.deepEqual(patientCalls(client).slice(-2), ['GET /patients/?page=999&gender=female', 'GET /patients/?page=1&gender=female']);
      assert.ok((await rowNames(page)).includes('Awa Diop'));
    });
  });

  it('a search that finds nobody shows the empty state in the language of the user', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=zzz', { lang: 'en' }), async (client) => {
      assert.equal((await client.page.locator('app-empty-state p').textContent())?.trim(), 'No patients found');
      assert.equal(await client.page.locator('mat-paginator').count(), 0);
    });
  });
});

/** The class that names each button of the page. */
const ACTIONS = ['export', 'emergency', 'new', 'statement', 'edit', 'deactivate', 'reactivate'];

describe("each role's buttons", () => {
  const cases = [
    { who: 'admin', roles: undefined, header: ['export', 'new'], row: ['statement', 'edit', 'deactivate'] },
    { who: 'secretary', roles: undefined, header: ['export', 'new'], row: ['statement', 'edit'] },
    { who: 'accountant', roles: undefined, header: ['export'], row: ['statement'] },
    { who: 'doctor', roles: undefined, header: ['export', 'emergency'], row: [] },
    { who: 'nurse', roles: undefined, header: ['export'], row: [] },
    { who: 'doctor', roles: ['doctor', 'secretary'], header: ['export', 'new'], row: ['statement', 'edit'] },
    { who: 'doctor', roles: ['doctor', 'accountant'], header: ['export'], row: ['statement'] },
  ];
  for (const { who, roles, header, row } of cases) {
    it(`${roles ? roles.join(' and ') : who}: header ${header.join(', ')}; rows ${row.join(', ') || 'none'}`, async () => {
      await closing(openPatients(browser, who, '/patients', roles ? { roles } : {}), async (client) => {
        const classes = (selector: string) =>
          client.page.$$eval(selector, (buttons, names) => buttons.map((button) => names.find((name) => button.classList.contains(name))), ACTIONS);
        assert.deepEqual(await classes('.header-actions button'), header);
        assert.deepEqual(await classes('tbody tr:first-child .row-actions button'), row);
      });
    });
  }

  it('a handset shows the same actions on record cards, and no table', async () => {
    const client = await openPatients(browser, 'admin', '/patients', { viewport: { width: 390, height: 844 } });
    try {
      assert.equal(await client.page.locator('app-patient-list table').count(), 0);
      const card = client.page.locator('app-record-card').first();
      assert.equal((await card.locator('.title').textContent())?.trim(), 'Khadija Ba');
      assert.deepEqual(
        await card.locator('.row-actions button').evaluateAll((buttons, names) => buttons.map((button) => names.find((name) => button.classList.contains(name))), ACTIONS),
        ['statement', 'edit', 'deactivate'],
      );
    } finally {
      await client.close();
    }
  });
});

describe('deactivation and reactivation', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`asks first; no sends nothing, yes deactivates, even after a double click; reactivation says so (${lang})`, async () => {
      await closing(openPatients(browser, 'admin', '/patients?search=awa%20diop', { lang }), async (client) => {
        const page = client.page;
        const question = { fr: 'Désactiver Awa Diop (PAT-2025-00001) ?', en: 'Deactivate Awa Diop (PAT-2025-00001)?' }[lang];

        await page.click('button.deactivate');
        assert.equal((await page.locator('app-confirm-dialog p').textContent())?.trim(), question);
        await page.click('app-confirm-dialog button.no');
        await page.locator('app-confirm-dialog').waitFor({ state: 'detached' });
        await pause(200);
        assert.ok(!patientCalls(client).some((call) => call.startsWith('DELETE')));

        // A double click: its second click lands on the question just opened, and leaves it open.
        await page.dblclick('button.deactivate');
        await page.click('app-confirm-dialog button.yes');
        await page.locator('button.reactivate').waitFor();
        assert.deepEqual(patientCalls(client).filter((call) => call.startsWith('DELETE')), ['DELETE /patients/1/']);
        assert.equal((await page.locator('.row-actions .status-chip-neutral').textContent())?.trim(), lang === 'fr' ? 'Inactif' : 'Inactive');

        await page.click('button.reactivate');
        assert.equal(await notice(page), lang === 'fr' ? 'Awa Diop est de nouveau actif.' : 'Awa Diop is active again.');
        await page.locator('button.deactivate').waitFor();
        assert.ok(patientCalls(client).includes('POST /patients/1/reactivate/'));
        assert.equal((await api<{ is_active: boolean }>('admin', 'GET', '/patients/1/')).is_active, true);
      });
    });
  }

  it('the key that asked, pressed again or held down, answers nothing; Enter pressed once it has settled deactivates once', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=awa%20diop', { clock: new Date() }), async (client) => {
      const { page } = client;
      const keyed = await keyedQuestion(client);

      // Enter twice, a quarter second apart: the second finds Yes focused.
      await page.locator('button.deactivate').focus();
      await page.keyboard.press('Enter');
      await page.clock.runFor(250);
      await keyed.yesFocused.waitFor();
      await page.keyboard.press('Enter');
      await page.clock.runFor(1000);
      await keyed.answeredNothing();
      // Once settled, Tab moves between the answers and Enter takes the one focused.
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Enter');
      await page.clock.runFor(1000);
      await keyed.question.waitFor({ state: 'detached' });

      // Enter held down on the button, repeating through the question's first moments and past them.
      await page.locator('button.deactivate').focus();
      await page.keyboard.down('Enter');
      await page.clock.runFor(250);
      await keyed.yesFocused.waitFor();
      await keyed.holdEnterOn();
      await keyed.answeredNothing();

      // Pressed anew once the question has settled, Enter answers yes.
      await keyed.yesByEnter();
    });
  });

  for (const [lang, viewport] of [
    ['fr', undefined],
    ['en', { width: 390, height: 844 }],
  ] as const) {
    it(`by keys alone, the keyboard's place comes back to the Deactivate that asked after No, and to the list after Yes (${lang}, ${viewport ? 'handset' : 'desktop'})`, async () => {
      await closing(openPatients(browser, 'admin', '/patients?search=awa%20diop', { lang, viewport, clock: new Date() }), async (client) => {
        const { page } = client;
        const keyed = await keyedQuestion(client);
        const deactivate = page.locator('app-patient-list button.deactivate');
        const ask = async () => {
          await page.keyboard.press('Enter');
          await page.clock.runFor(250);
          await keyed.yesFocused.waitFor();
          await page.clock.runFor(350);
        };

        await page.locator('app-patient-list input[name="search"]').focus();
        await tabTo(page, deactivate);
        await ask();
        await page.keyboard.press('Escape');
        await page.clock.runFor(1000);
        await keyed.question.waitFor({ state: 'detached' });
        await page.locator('app-patient-list button.deactivate:focus').waitFor();

        // Yes: the row is drawn anew with Reactivate; the list holds the keyboard's place, Tab goes on inside it.
        await ask();
        await page.keyboard.press('Enter');
        await page.clock.runFor(1000);
        await page.clock.resume();
        await page.locator('app-patient-list button.reactivate').waitFor();
        await page.locator('app-patient-list [data-list-rows]:focus').waitFor();
        await page.keyboard.press('Tab');
        assert.ok(await page.evaluate(() => document.activeElement?.closest('app-patient-list [data-list-rows]') !== null), 'Tab left the list');
      });
    });
  }

  it('Enter held while the window loses the focus and gets it back answers nothing, repeating on; let go and pressed anew, it deactivates once', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=awa%20diop', { clock: new Date() }), async (client) => {
      const { page } = client;
      const keyed = await keyedQuestion(client);

      // Held on Deactivate until the question has settled, Yes focused.
      await page.locator('button.deactivate').focus();
      await page.keyboard.down('Enter');
      await page.clock.runFor(600);
      await keyed.yesFocused.waitFor();
      // Another window takes the focus for a moment (the headless browser
      // has no other window, so the page hears it as the program's window
      // would), then the key repeats on, through the question's new
      // settling and past it.
      await page.evaluate(() => {
        window.dispatchEvent(new FocusEvent('blur'));
        window.dispatchEvent(new FocusEvent('focus'));
      });
      await keyed.holdEnterOn();
      await keyed.answeredNothing();

      await keyed.yesByEnter();
    });
  });
});

describe('emergency access', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`refuses a reason of 9 characters, opens with 10, and searches the number the server answered (${lang})`, async () => {
      await closing(openPatients(browser, 'doctor', '/patients', { lang }), async (client) => {
        const page = client.page;
        assert.ok(!(await rowNames(page)).includes('Aminata Traoré'), 'not a patient of this doctor');
        await page.click('button.emergency');
        const dialog = page.locator('app-emergency-access-dialog');
        await dialog.locator('input').fill('pat-2025-00003');
        await dialog.locator('textarea').fill('123456789');
        await dialog.locator(SUBMIT_BUTTON).click();
        const rule = { fr: 'Indiquez le motif (10 caractères au moins)', en: 'Enter the reason (at least 10 characters)' }[lang];
        assert.equal((await dialog.locator('mat-error').textContent())?.trim(), rule);
        await pause(200);
        assert.ok(!patientCalls(client).some((call) => call.startsWith('POST')));

        // Ten characters, the blank included.
        await dialog.locator('textarea').fill('1234567 90');
        await dialog.locator(SUBMIT_BUTTON).click();
        await dialog.waitFor({ state: 'detached' });
        assert.equal(
          await notice(page),
          { fr: "Accès d'urgence ouvert pour 24 h au patient PAT-2025-00003.", en: 'Emergency access opened for 24 h to patient PAT-2025-00003.' }[lang],
        );
        assert.equal(await page.locator('input[name="search"]').inputValue(), 'PAT-2025-00003');
        await page.waitForURL(/search=PAT-2025-00003/);
        await listSettled(page);
        assert.deepEqual(await rowNames(page), ['Aminata Traoré']);
      });
    });
  }

  it('shows the server refusal of an unknown number under the number', async () => {
    await closing(openPatients(browser, 'doctor', '/patients', { lang: 'en' }), async (client) => {
      const dialog = client.page.locator('app-emergency-access-dialog');
      await client.page.click('button.emergency');
      await dialog.locator('input').fill('PAT-1999-00001');
      await dialog.locator('textarea').fill('Unconscious on arrival');
      await dialog.locator(SUBMIT_BUTTON).click();
      await dialog.locator('mat-error').waitFor();
      assert.equal((await dialog.locator('mat-error').textContent())?.trim(), 'No patient of the clinic has this number.');
      assert.equal(await dialog.count(), 1);
    });
  });
});

describe('a name made of markup', () => {
  for (const viewport of [undefined, { width: 390, height: 844 }]) {
    it(`is shown as text ${viewport ? 'on a card' : 'in the table'}`, async () => {
      const first = '<img src=x onerror="window.__hacked=1">';
      const last = '<b>Gras</b>';
      await api('secretary', 'POST', '/patients/', {
        first_name: first, last_name: last, phone: '+221 77 000 00 00', email: '', date_of_birth: '1990-01-01',
        gender: 'other', blood_type: 'unknown', national_id: '',
      });
      await closing(openPatients(browser, 'admin', '/patients?search=Gras', viewport ? { viewport } : {}), async (client) => {
        const page = client.page;
        const shown = viewport ? page.locator('app-record-card .title') : page.locator('td.name');
        assert.equal((await shown.textContent())?.trim(), `${first} ${last}`);
        assert.equal(await page.locator('app-patient-list img[src="x"], app-patient-list b').count(), 0);
        assert.equal(await page.evaluate(() => (window as unknown as { __hacked?: number }).__hacked), undefined);
      });
    });
  }
});

/**
 * The deactivation question worked by the keyboard on the page's own clock,
 * which stands still between keys: a busy machine cannot push a press past
 * the question's first moments.
 */
async function keyedQuestion(client: Client) {
  const { page } = client;
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const question = page.locator('app-confirm-dialog');
  const deletes = (): string[] => patientCalls(client).filter((call) => call.startsWith('DELETE'));
  return {
    question,
    yesFocused: page.locator('app-confirm-dialog button.yes:focus'),
    /** Enter, already down, repeats every 50 ms for a second, then is let go. */
    async holdEnterOn(): Promise<void> {
      for (let repeat = 0; repeat < 20; repeat++) {
        await page.keyboard.down('Enter');
        await page.clock.runFor(50);
      }
      await page.keyboard.up('Enter');
      await page.clock.runFor(1000);
    },
    /** Nothing sent, the question still open, once the page has had the time to send. */
    async answeredNothing(): Promise<void> {
      await pause(200);
      assert.deepEqual(deletes(), []);
      assert.ok(await question.isVisible(), 'the question closed');
    },
    /** Enter pressed anew on the settled question answers yes: one deactivation. */
    async yesByEnter(): Promise<void> {
      await page.keyboard.press('Enter');
      await page.clock.resume();
      await page.locator('button.reactivate').waitFor();
      assert.deepEqual(deletes(), ['DELETE /patients/1/']);
    },
  };
}
