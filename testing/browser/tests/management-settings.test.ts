/**
 * The clinic settings against the stand-in: what a save sends, the VAT
 * rule, the frame's logo after a save, and the user guide from the page and
 * from the administrators' menu (saved through the host, or its failure).
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page, Request } from 'playwright-core';

import { callsTo } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { COMMANDS, commandsSent, foregroundCalls } from '../support/fake-bridge';
import { holdAnswers, keepBodies, notice, pause } from '../support/page';
import { apiBytes, openAs } from '../support/session';
import { standIn } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

const DOWNLOADS = 'C:\\Users\\moussa\\Downloads';
// How far the page's clock moves at a time while the test waits for the page.
const STEP_MS = 50;

let browser: Browser;
browserForFile((launched) => (browser = launched));

/** The parts of a multipart body, by name, files as "file:<name>". */
function partsOf(request: Request): [string, string][] {
  const body = request.postDataBuffer()?.toString('latin1') ?? '';
  const parts: [string, string][] = [];
  for (const match of body.matchAll(/name="([^"]+)"(?:; filename="([^"]+)")?\r\n(?:Content-Type: [^\r]+\r\n)?\r\n([^\r]*)\r\n/g)) {
    parts.push([match[1]!, match[2] ? `file:${match[2]}` : match[3]!]);
  }
  return parts;
}

function settled(page: Page): Promise<void> {
  return page.locator('app-settings button.save').waitFor();
}

async function saveAndWait(page: Page): Promise<Request> {
  const sent = page.waitForRequest((request) => request.method() === 'PATCH' && request.url().startsWith(`${API_BASE}/clinics/`));
  await page.click('app-settings button.save');
  return sent;
}

/** A 1 x 1 PNG. */
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

describe('saving', () => {
  it('an untouched contact sends no country or phone, the rates shown the French way go back as loaded; a new logo reaches the frame at once (fr)', async () => {
    await closing(openAs(browser, 'admin', '/settings'), async (client) => {
      const { page } = client;
      await settled(page);
      const nightlyRate = page.locator('app-settings .nightly-rate input');
      // Filled in once the record has come.
      await page.waitForFunction(() => Boolean(document.querySelector<HTMLInputElement>('app-settings .nightly-rate input')?.value));
      assert.equal(await nightlyRate.inputValue(), '15000,00');
      const frameLogo = page.locator('app-shell img.clinic-logo');
      const before = (await frameLogo.count()) ? await frameLogo.getAttribute('src') : null;

      await keepBodies(page, `${API_BASE}/clinics/**`);
      const chooser = page.locator('app-settings .logo-logo_light input[type="file"]');
      await chooser.setInputFiles({ name: 'first.png', mimeType: 'image/png', buffer: PNG });
      await chooser.setInputFiles({ name: 'second.png', mimeType: 'image/png', buffer: PNG });
      assert.match((await page.locator('app-settings .logo-logo_light .preview img').getAttribute('src')) ?? '', /^blob:/);

      const request = await saveAndWait(page);
      assert.equal(await notice(page), 'Paramètres enregistrés avec succès.');
      const parts = partsOf(request);
      const names = parts.map(([name]) => name);
      assert.deepEqual(names.slice(0, 3), ['locale', 'currency', 'inpatient_billing_mode']);
      assert.ok(!names.includes('country') && !names.includes('phone'));
      assert.deepEqual(parts.find(([name]) => name === 'inpatient_nightly_rate'), ['inpatient_nightly_rate', '15000.00']);
      assert.deepEqual(
        parts.filter(([name]) => name === 'logo_light'),
        [['logo_light', 'file:second.png']],
      );
      assert.equal(names.at(-1), 'logo_light');

      await page.waitForFunction(
        (old) => {
          const src = document.querySelector('app-shell img.clinic-logo')?.getAttribute('src') ?? null;
          return src !== null && src !== old && src.includes('/media/');
        },
        before,
      );
    });
  });

  it('refuses VAT rates of 0 and 100 and a comma, which is no decimal separator in English, sends 99.99 as 0.9999, and a cleared phone as empty text (en)', async () => {
    await closing(openAs(browser, 'admin', '/settings', { lang: 'en' }), async (client) => {
      const { page } = client;
      await settled(page);
      const vatToggle = page.locator('app-settings .vat-enabled button[role="switch"]');
      if ((await vatToggle.getAttribute('aria-checked')) !== 'true') await vatToggle.click();
      const rate = page.locator('app-settings .vat-rate input');
      for (const refused of ['0', '100', '', '99,99']) {
        await rate.fill(refused);
        await page.locator('app-settings .vat-rate .hint-error', { hasText: 'Enter a VAT rate between 0 and 100%.' }).waitFor();
        await page.click('app-settings button.save');
        await page.locator('app-settings p.error', { hasText: 'Enter a VAT rate between 0 and 100%.' }).waitFor();
      }
      await pause(200);
      assert.equal(client.requests.filter((request) => request.method() === 'PATCH').length, 0);

      await rate.fill('99.99');
      await page.locator('app-settings .phone input').fill('');
      // The page reads the record and the user again after the save.
      const userRead = page.waitForResponse((response) => response.url().endsWith('/accounts/me/') && response.request().method() === 'GET');
      const request = await saveAndWait(page);
      assert.equal(await notice(page), 'Settings saved.');
      const parts = partsOf(request);
      assert.deepEqual(parts.slice(0, 2), [
        ['country', 'SN'],
        ['phone', ''],
      ]);
      assert.deepEqual(parts.find(([name]) => name === 'vat_rate'), ['vat_rate', '0.9999']);
      assert.deepEqual(parts.find(([name]) => name === 'vat_enabled'), ['vat_enabled', 'true']);
      await userRead;
    });
  });
});

describe('the user guide', () => {
  it('from the settings page, saved through the host with the server bytes as "Clinic-User-Guide.pdf", once for a double press (en)', async () => {
    const client = await openAs(browser, 'admin', '/settings', {
      lang: 'en',
      bridge: {
        [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
        [COMMANDS.joinPaths]: { value: `${DOWNLOADS}\\Clinic-User-Guide.pdf` },
        [COMMANDS.saveDialog]: { value: 'D:\\Guide.pdf' },
      },
    });
    try {
      const { page } = client;
      await settled(page);
      const release = await holdAnswers(page, `${API_BASE}/clinics/user-guide/`);
      await page.dblclick('app-settings button.download-guide');
      // The button waits from the press until the file is saved: no second request, no second dialog.
      await page.locator('app-settings button.download-guide[aria-busy="true"]:disabled').waitFor();
      release();
      const calls = await commandsSent(page, 4);
      assert.deepEqual(calls[1], { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, 'Clinic-User-Guide.pdf'] } });
      const bytes = calls[3]?.args as number[];
      assert.equal(Buffer.from(bytes.slice(0, 5)).toString(), '%PDF-');
      assert.deepEqual(bytes, await apiBytes('admin', '/clinics/user-guide/'));
      await page.locator('app-settings button.download-guide:enabled').waitFor();
      assert.equal((await foregroundCalls(page)).length, 4);
      assert.deepEqual(callsTo(client, '/clinics/user-guide/'), ['GET /clinics/user-guide/']);
    } finally {
      await client.close();
    }
  });

  it("from the administrator's menu: a 404 shows its reason for 6 seconds with Close (fr)", async () => {
    await standIn.forceAnswer('GET', '/clinics/user-guide/', 404, { detail: 'absent' });
    await closing(openAs(browser, 'admin', '/patients', { clock: new Date() }), async (client) => {
      const { page } = client;
      await page.click('app-shell button.chip');
      // The page's clock stands still from here and moves in small steps
      // until the notice is in: its 6 s then run on that clock alone, which
      // a busy machine can neither stretch nor shorten.
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
      await page.click('.user-menu button.download-guide');
      const bar = page.locator('.mat-mdc-snack-bar-container');
      const deadline = Date.now() + 10_000;
      while ((await bar.count()) === 0) {
        assert.ok(Date.now() < deadline, 'no notice after the download failed');
        await page.clock.runFor(STEP_MS);
      }
      assert.equal(
        (await bar.locator('.mdc-snackbar__label').textContent())?.trim(),
        "Impossible de télécharger le guide d'utilisation. Ce service n'est pas disponible sur le serveur : contactez l'administrateur (erreur 404).",
      );
      assert.equal((await bar.locator('button').textContent())?.trim(), 'Fermer');
      // Its time starts once it has come in, within a step of showing.
      await page.clock.runFor(6000 - 2 * STEP_MS);
      assert.equal(await bar.isVisible(), true);
      assert.equal(await bar.getAttribute('mat-exit'), null, 'leaving before its 6 s');
      // Past its 6 s on that clock, it is on its way out or already gone.
      await page.clock.runFor(4 * STEP_MS);
      const leaving = await page.evaluate(() => {
        const shown = document.querySelector('.mat-mdc-snack-bar-container');
        return shown === null || shown.hasAttribute('mat-exit');
      });
      assert.equal(leaving, true, 'still staying after its 6 s');
      await page.clock.resume();
      await bar.waitFor({ state: 'detached', timeout: 3000 });
    });
  });

  it('a secretary has no guide in the menu and is sent away from the settings', async () => {
    await closing(openAs(browser, 'secretary', '/settings'), async (client) => {
      assert.notEqual(client.path(), '/settings');
      await client.page.click('app-shell button.chip');
      await client.page.locator('.user-menu button.logout').waitFor();
      assert.equal(await client.page.locator('.user-menu button.download-guide').count(), 0);
    });
  });
});
