/**
 * The appointment slip, the check-in ticket and the CSV export: inside the
 * (fake) desktop host they reach the host's commands with the server's
 * bytes under their own names; in a plain browser they open a tab and a
 * download. The export ignores the filters and the period on screen.
 */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { beforeEach, describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { COMMANDS, commandsSent } from '../support/fake-bridge';
import { type Lang, apiBytes } from '../support/session';
import { openAppointments, resetPinned, rowAt } from './appointments-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });
beforeEach(() => resetPinned());

const CACHE = 'C:\\Users\\moussa\\AppData\\Local\\com.korvel.desktop';
const DOWNLOADS = 'C:\\Users\\moussa\\Downloads';
const CHOSEN = 'D:\\Exports\\rendez-vous.csv';

describe('inside the desktop host', () => {
  const documents = [
    { name: 'slip', button: 'print-slip', patient: 'Ousmane Gueye', time: '10:30:00', path: 'slip-pdf', file: /^\d+-rendez-vous-2026-03-05\.pdf$/ },
    { name: 'ticket', button: 'print-ticket', patient: 'Mamadou Sow', time: '08:30:00', path: 'ticket-pdf', file: /^\d+-ticket-RDV-\d+\.pdf$/ },
  ];
  for (const lang of ['fr', 'en'] as Lang[]) {
    for (const { name, button, patient, time, path, file } of documents) {
      it(`the ${name} is written to the documents folder under its name with the server's bytes, and opened (${lang})`, async () => {
        const client = await openAppointments(browser, 'secretary', '/appointments?status=confirmed', {
          lang,
          bridge: {
            [COMMANDS.resolveDirectory]: { value: CACHE },
            [COMMANDS.joinPaths]: { value: `${CACHE}\\documents\\${name}.pdf` },
          },
        });
        try {
          const page = client.page;
          const tabs: unknown[] = [];
          client.context.on('page', (tab) => tabs.push(tab));
          const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/appointments/`) && response.url().endsWith(`/${path}/`));
          await rowAt(page, patient, time).locator(`button.${button}`).click();
          const response = await answered;
          assert.equal(response.request().headers()['accept-language'], lang);
          const pdf = [...(await response.body())];
          assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), '%PDF-');

          const calls = await commandsSent(page, 5);
          const stored = (calls[3]?.args as { paths: string[] }).paths[2]!;
          assert.match(stored, file);
          assert.deepEqual(calls[1], {
            command: COMMANDS.writeFile,
            args: pdf,
            headers: { path: encodeURIComponent(`documents/${stored}`), options: '{"baseDir":16}' },
          });
          assert.deepEqual(calls[4], { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\${name}.pdf` } });
          assert.equal(tabs.length, 0);
        } finally {
          await client.close();
        }
      });
    }
  }

  it('the CSV export goes through the save dialog with every appointment the user sees', async () => {
    const client = await openAppointments(browser, 'doctor', '/appointments?period=past&status=completed', {
      bridge: {
        [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
        [COMMANDS.joinPaths]: { value: `${DOWNLOADS}\\rendez-vous-export.csv` },
        [COMMANDS.saveDialog]: { value: CHOSEN },
      },
    });
    try {
      const page = client.page;
      const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/appointments/export/`));
      await page.click('button.export');
      assert.equal((await answered).url(), `${API_BASE}/appointments/export/`);
      const csv = await apiBytes('doctor', '/appointments/export/');
      const calls = await commandsSent(page, 4);
      assert.deepEqual(calls[1], { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, 'rendez-vous-export.csv'] } });
      assert.deepEqual(calls[3], { command: COMMANDS.writeFile, args: csv, headers: { path: encodeURIComponent(CHOSEN), options: 'undefined' } });
    } finally {
      await client.close();
    }
  });
});

describe('in a plain browser', () => {
  it('the slip opens in a new tab with the server bytes', async () => {
    await closing(openAppointments(browser, 'doctor', '/appointments', { lang: 'en' }), async (client) => {
      const page = client.page;
      const answered = page.waitForResponse((response) => response.url().endsWith('/slip-pdf/'));
      const opening = nextPdfTab(client);
      await rowAt(page, 'Ousmane Gueye', '10:30:00').locator('button.print-slip').click();
      const { address } = await opening;
      const pdf = [...(await (await answered).body())];
      const shown = await page.evaluate((url) => fetch(url).then(async (r) => [...new Uint8Array(await r.arrayBuffer())]), await address);
      assert.deepEqual(shown, pdf);
    });
  });

  for (const [lang, name] of [
    ['fr', 'rendez-vous-export.csv'],
    ['en', 'appointments-export.csv'],
  ] as const) {
    it(`the CSV export downloads as ${name}, whatever the filters (${lang})`, async () => {
      await closing(openAppointments(browser, 'nurse', '/appointments?period=past&checkedIn=true', { lang }), async (client) => {
        const downloading = client.page.waitForEvent('download');
        await client.page.click('button.export');
        const download = await downloading;
        assert.equal(download.suggestedFilename(), name);
        const text = (await readFile(await download.path())).toString('utf8');
        assert.deepEqual([...Buffer.from(text)], await apiBytes('nurse', '/appointments/export/'));
        assert.ok(text.includes('2026-03-05'), 'today and the days to come, though the list shows the past');
      });
    });
  }
});
