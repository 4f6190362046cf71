/**
 * The visitor log against the stand-in on a pinned morning: each kind of
 * person visited, free text after a choice, a blank name, a correction, two
 * check-outs at once, yesterday evening's visitor, the end-of-day closing,
 * the export, a failed on-site load, names made of markup and a name without
 * a space too long for its notice.
 */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { beforeEach, describe, it } from 'node:test';

import type { Browser, Page, Request } from 'playwright-core';

import { API_BASE, type Client, closing } from '../support/client';
import { atRest, notice, pause, shownValue } from '../support/page';
import { type Lang, api } from '../support/session';
import { standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { openPinned, resetPinned } from './appointments-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });
beforeEach(() => resetPinned());

const FORM = 'app-visitor-registry .new-entry app-visit-form';

/** The visitor log, once its on-site list and its history are on screen. */
async function openRegistry(username: string, options: Parameters<typeof openPinned>[3] = {}): Promise<Client> {
  const client = await openPinned(browser, username, '/visitors', options);
  await settled(client.page);
  return client;
}

async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const registry = document.querySelector('app-visitor-registry');
    return !!registry && !registry.querySelector('mat-spinner') && registry.querySelectorAll('.present-list, app-list-empty-state, table, .history-cards').length >= 2;
  });
}

const onSite = (page: Page, name: string) => page.locator('.present-item', { has: page.locator('.visitor-name', { hasText: name }) });

async function fill(page: Page, fields: { name?: string; purpose?: string; phone?: string }): Promise<void> {
  if (fields.name !== undefined) await page.locator(`${FORM} .name input`).fill(fields.name);
  if (fields.phone !== undefined) await page.locator(`${FORM} .phone input`).fill(fields.phone);
  if (fields.purpose !== undefined) await page.locator(`${FORM} .purpose input`).fill(fields.purpose);
}

/** Sends the check-in form and returns the body it posted. */
async function checkIn(page: Page): Promise<Record<string, unknown>> {
  const posted = page.waitForRequest((request: Request) => request.url() === `${API_BASE}/visitors/` && request.method() === 'POST');
  await page.click(`${FORM} ${SUBMIT_BUTTON}`);
  return (await posted).postDataJSON() as Record<string, unknown>;
}

describe('checking a visitor in', () => {
  const kinds = [
    { lang: 'fr', kind: 'an admitted patient', search: 'cardio', option: 'Cardiologie — chambre 12, lit A', body: { visited_admission: 1, visited_staff: null, visited_free_text: '' }, shown: 'Visite : Cardiologie — chambre 12, lit A' },
    { lang: 'en', kind: 'a staff member', search: 'diouf', option: 'Marième Diouf', body: { visited_admission: null, visited_staff: 13, visited_free_text: '' }, shown: 'Visiting: Marième Diouf' },
    { lang: 'fr', kind: 'free text', search: '  Service comptable ', option: null, body: { visited_admission: null, visited_staff: null, visited_free_text: 'Service comptable' }, shown: 'Visite : Service comptable' },
  ] as const;
  for (const { lang, kind, search, option, body, shown } of kinds) {
    it(`visiting ${kind}: one target in the body, the display on site, the form emptied (${lang})`, async () => {
      await closing(openRegistry('secretary', { lang }), async (client) => {
        const page = client.page;
        await fill(page, { name: 'Rama Ndoye', phone: ' +221 77 000 11 22 ', purpose: 'Visite' });
        await page.locator(`${FORM} .visited input`).fill(search);
        if (option) {
          await page.locator('mat-option', { hasText: option }).click();
          assert.equal(await page.locator(`${FORM} .visited input`).inputValue(), option);
        }
        const sent = await checkIn(page);
        assert.deepEqual(sent, { visitor_name: 'Rama Ndoye', visitor_phone: ' +221 77 000 11 22 ', visitor_type: 'patient_visit', purpose: 'Visite', ...body });
        assert.equal(await notice(page), lang === 'fr' ? 'Entrée de Rama Ndoye enregistrée.' : 'Rama Ndoye checked in.');
        await onSite(page, 'Rama Ndoye').locator('.visiting', { hasText: shown }).waitFor();
        assert.equal(await page.locator(`${FORM} .name input`).inputValue(), '');
        assert.equal(await page.locator(`${FORM} .visited input`).inputValue(), '');
        assert.equal((await page.locator('.count-badge').textContent())?.trim(), '8');
      });
    });
  }

  it('a staff member chosen, then one more letter typed, is sent as free text', async () => {
    await closing(openRegistry('secretary', { lang: 'en' }), async (client) => {
      const page = client.page;
      await fill(page, { name: 'Rama Ndoye', purpose: 'Meeting' });
      const visited = page.locator(`${FORM} .visited input`);
      await visited.fill('diouf');
      await page.locator('mat-option', { hasText: 'Marième Diouf' }).click();
      await visited.press('End');
      await visited.pressSequentially('x');
      await page.keyboard.press('Escape');
      const sent = await checkIn(page);
      assert.deepEqual([sent.visited_admission, sent.visited_staff, sent.visited_free_text], [null, null, 'Marième Dioufx']);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a name of blanks is refused before anything is sent (${lang})`, async () => {
      await closing(openRegistry('secretary', { lang }), async (client) => {
        const page = client.page;
        await fill(page, { name: '   ', purpose: 'Livraison' });
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        const message = lang === 'fr' ? 'Le nom et le motif sont obligatoires.' : 'Name and purpose are required.';
        await page.locator(`${FORM} app-form-alert [role="alert"]`, { hasText: message }).waitFor();
        await pause(200);
        assert.ok(!client.requests.some((request) => request.method() === 'POST'));
      });
    });
  }

  // The longest name the form takes, typed without a space: its notice breaks it inside the box.
  const unbroken = 'Ndiaye'.repeat(25);
  for (const viewport of [
    { width: 1280, height: 800 },
    { width: 390, height: 844 },
  ]) {
    it(`the notice of a ${unbroken.length}-character name without a space stays inside a ${viewport.width} x ${viewport.height} window`, async () => {
      await closing(openRegistry('secretary', { lang: 'fr', viewport }), async (client) => {
        const page = client.page;
        await fill(page, { name: unbroken, purpose: 'Livraison' });
        await checkIn(page);
        assert.equal(await notice(page), `Entrée de ${unbroken} enregistrée.`);
        // Measured at its full size, once it has grown in and keeps its place.
        await atRest(page, '.mat-mdc-snackbar-surface');
        const boxes = await page.evaluate(() =>
          Array.from(document.querySelectorAll('.mat-mdc-snackbar-surface, .mat-mdc-snack-bar-label'), (element) => {
            const box = element.getBoundingClientRect();
            return { left: box.left, right: box.right, overflow: element.scrollWidth - element.clientWidth };
          }),
        );
        assert.ok(boxes.length >= 2);
        for (const box of boxes) {
          assert.ok(box.left >= 0 && box.right <= viewport.width, `a box from ${box.left} to ${box.right}`);
          assert.ok(box.overflow <= 0, `text ${box.overflow} px past its box`);
        }
      });
    });
  }

  it('a name made of markup shows as text, on site and in the history', async () => {
    await closing(openRegistry('secretary'), async (client) => {
      const page = client.page;
      const name = '<img src=x onerror="window.hacked=1"><b>Gras</b>';
      await fill(page, { name, purpose: '<i>motif</i>' });
      await checkIn(page);
      await onSite(page, 'Gras').waitFor();
      assert.equal((await onSite(page, 'Gras').locator('.visitor-name').textContent())?.trim(), name);
      assert.equal(await page.locator('app-visitor-registry img[src="x"], app-visitor-registry b').count(), 0);
      assert.equal(await page.evaluate(() => (window as unknown as { hacked?: number }).hacked), undefined);
    });
  });
});

describe('on site', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a correction keeps the admitted patient, saves on the day and says so (${lang})`, async () => {
      await closing(openRegistry('secretary', { lang }), async (client) => {
        const page = client.page;
        await onSite(page, 'Mariama Lefèvre').locator('button.edit').click();
        const dialog = page.locator('app-visit-edit-dialog');
        // The form takes the visit a moment after the dialog is on the page; a purpose typed before that would be overwritten.
        assert.equal(await shownValue(dialog.locator('.visited input')), 'Cardiologie — chambre 12, lit A');
        await dialog.locator('.purpose input').fill('Visite à son père, avec sa sœur');
        const patched = page.waitForRequest((request) => request.method() === 'PATCH');
        await dialog.locator(SUBMIT_BUTTON).click();
        const body = (await patched).postDataJSON() as Record<string, unknown>;
        assert.deepEqual([body.purpose, body.visited_admission, body.visited_staff, body.visited_free_text], ['Visite à son père, avec sa sœur', 1, null, '']);
        assert.equal(await notice(page), lang === 'fr' ? 'Visite corrigée.' : 'Visit corrected.');
        await dialog.waitFor({ state: 'detached' });
        await onSite(page, 'Mariama Lefèvre').locator('.detail', { hasText: 'avec sa sœur' }).waitFor();
      });
    });
  }

  it('two check-outs at once: each button waits for its own answer, both visitors leave once', async () => {
    await closing(openRegistry('secretary'), async (client) => {
      const page = client.page;
      // The answers wait until both requests are in.
      const held: (() => void)[] = [];
      await page.route(`${API_BASE}/visitors/*/check-out/`, async (route) => {
        await new Promise<void>((release) => held.push(release));
        await route.fallback();
      });
      const kane = onSite(page, 'Oumar Kane').locator('button.check-out');
      const ndiaye = onSite(page, 'Ibou Ndiaye').locator('button.check-out');
      const wade = onSite(page, 'Fatou Wade').locator('button.check-out');
      await kane.click();
      await ndiaye.click();
      await page.waitForFunction(() => document.querySelectorAll('.present-item button.check-out:disabled').length === 2);
      assert.deepEqual([await kane.isDisabled(), await ndiaye.isDisabled(), await wade.isDisabled()], [true, true, false]);
      await kane.click({ force: true });
      while (held.length < 2) await pause(20);
      held.splice(0).forEach((release) => release());
      await onSite(page, 'Oumar Kane').waitFor({ state: 'detached' });
      await onSite(page, 'Ibou Ndiaye').waitFor({ state: 'detached' });
      const checkOuts = client.requests.filter((request) => request.url().endsWith('/check-out/') && request.method() === 'POST');
      assert.equal(checkOuts.length, 2);
      assert.equal((await page.locator('.count-badge').textContent())?.trim(), '5');
      assert.equal(await page.locator('.page-error').count(), 0);
    });
  });

  it("yesterday evening's visitor cannot be corrected but can leave; a second check-out is refused in words", async () => {
    await closing(openRegistry('secretary', { lang: 'en' }), async (client) => {
      const page = client.page;
      const cheikh = onSite(page, 'Cheikh Ba');
      assert.equal(await cheikh.locator('button.edit').count(), 0);
      assert.equal((await cheikh.locator('.since').textContent())?.trim(), 'Since 7:40\u202fPM');
      const [visit] = (await api<{ results: { id: number }[] }>('secretary', 'GET', '/visitors/?present=true&search=cheikh')).results;
      // Someone at another desk checks him out first.
      await api('secretary', 'POST', `/visitors/${visit!.id}/check-out/`, {});
      await cheikh.locator('button.check-out').click();
      await page.locator('.page-error', { hasText: 'This visitor has already checked out.' }).waitFor();
      assert.equal(await cheikh.locator('button.check-out').isDisabled(), false);
    });
  });

  it('a failed on-site load says why and offers a retry, never that nobody is there', async () => {
    await closing(openPinned(browser, 'secretary', '/'), async (client) => {
      const page = client.page;
      await page.route(`${API_BASE}/visitors/?*present=true*`, (route) => route.fulfill({ status: 503, json: { code: 'down', message: 'Base de données indisponible.', field: null } }), { times: 1 });
      await client.open('/visitors');
      await page.locator('app-visitor-registry app-load-failure', { hasText: 'Base de données indisponible.' }).waitFor();
      assert.equal(await page.getByText('Aucun visiteur sur place').count(), 0);
      await page.click('app-visitor-registry app-load-failure button.retry');
      await onSite(page, 'Mariama Lefèvre').waitFor();
    });
  });
});

describe('history', () => {
  it('the end-of-day closing marks the visits still open from an earlier day', async () => {
    await closing(openRegistry('secretary'), async (client) => {
      const page = client.page;
      await standIn.clock('2026-03-06T07:00:00Z');
      assert.deepEqual(await standIn.closeDay(), { closed: 7 });
      await page.locator('.search-field input').fill('Cheikh Ba');
      const row = page.locator('table.history tr[data-id]', { hasText: 'Cheikh Ba' });
      // The search answers after its wait: until then the row still shows him on site.
      await row.locator('.auto-closed').waitFor();
      assert.deepEqual(await row.locator('.checked-out > div').allTextContents().then((texts) => texts.map((text) => text.trim())), [
        '04/03/2026 23:59',
        'Clôturée automatiquement en fin de journée',
      ]);
      // Today's visitors were closed at the end of their day too: none of them began "today" any more for the server.
      await page.reload();
      await settled(page);
      assert.equal(await page.locator('.count-badge').textContent().then((text) => text?.trim()), '0');
    });
  });

  it('an auto-closed visit shows its warning status on a handset card, and history cards carry no action', async () => {
    const client = await openRegistry('secretary', { lang: 'en', viewport: { width: 390, height: 844 } });
    try {
      const page = client.page;
      await page.locator('.search-field input').fill('rokhaya');
      const card = page.locator('.history-cards app-record-card', { hasText: 'Rokhaya Ndiaye' });
      await card.waitFor();
      assert.equal((await card.locator('.chip').textContent())?.trim(), 'Closed automatically at end of day');
      assert.equal(await card.locator('button').count(), 0);
      assert.ok((await onSite(page, 'Mariama Lefèvre').locator('button.edit').count()) === 1, 'on-site visits can still be corrected');
    } finally {
      await client.close();
    }
  });

  for (const [lang, name, type] of [
    ['fr', 'registre-visiteurs.csv', 'Fournisseur'],
    ['en', 'visitor-log.csv', 'Supplier'],
  ] as const) {
    it(`the administrator's export sends the filters on screen and never the page (${lang})`, async () => {
      await closing(openRegistry('admin', { lang }), async (client) => {
        const page = client.page;
        await page.click('.type-filter mat-select');
        await page.locator('mat-option', { hasText: type }).click();
        await page.locator('.search-field input').fill('  livraison ');
        await page.waitForRequest((request) => request.url().includes('search=livraison'));
        await settled(page);
        const downloading = page.waitForEvent('download');
        const asked = page.waitForRequest((request) => request.url().startsWith(`${API_BASE}/visitors/export/`));
        await page.click('button.export');
        const url = new URL((await asked).url());
        assert.deepEqual(Object.fromEntries(url.searchParams), { visitor_type: 'supplier', search: 'livraison' });
        const download = await downloading;
        assert.equal(download.suggestedFilename(), name);
        const text = (await readFile(await download.path())).toString('utf8');
        assert.ok(text.includes('Livraison'));
      });
    });
  }

  it('a secretary has no export', async () => {
    await closing(openRegistry('secretary'), async (client) => {
      assert.equal(await client.page.locator('button.export').count(), 0);
    });
  });
});
