/**
 * The account statement and the CSV export of the patient list: inside the
 * (fake) desktop host they reach the host's commands with the server's bytes,
 * once however fast the button is pressed again; in a plain browser they open
 * a tab and a download. Neither sends the filters on screen.
 */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { callsTo } from '../support/api-calls';
import { COMMANDS, commandsSent, foregroundCalls } from '../support/fake-bridge';
import { holdAnswers } from '../support/page';
import { type Lang, apiBytes } from '../support/session';
import { openPatients } from './patients-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const DOWNLOADS = 'C:\\Users\\moussa\\Downloads';
const CACHE = 'C:\\Users\\moussa\\AppData\\Local\\com.korvel.desktop';
const CHOSEN = 'D:\\Exports\\patients-export.csv';
const CSV_HEADER = 'patient_number,last_name,first_name,date_of_birth,gender,phone,email,blood_type,national_id,is_active,created_at';

describe('inside the desktop host', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`the statement is written to the documents folder with the server's bytes and opened (${lang})`, async () => {
      const client = await openPatients(browser, 'accountant', '/patients?search=awa%20diop&gender=female', {
        lang,
        bridge: {
          [COMMANDS.resolveDirectory]: { value: CACHE },
          [COMMANDS.joinPaths]: { value: `${CACHE}\\documents\\statement.pdf` },
        },
      });
      try {
        const page = client.page;
        const tabs: Page[] = [];
        client.context.on('page', (tab) => tabs.push(tab));
        const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/patients/1/statement-pdf/`));
        await page.click('button.statement');
        const response = await answered;
        const pdf = [...(await response.body())];
        assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), '%PDF-');
        assert.equal(response.url(), `${API_BASE}/patients/1/statement-pdf/`, 'no filter of the list');
        assert.equal(response.request().headers()['accept-language'], lang);

        const calls = await commandsSent(page, 5);
        const stored = (calls[3]?.args as { paths: string[] }).paths[2]!;
        assert.match(stored, /^\d+-document\.pdf$/);
        assert.deepEqual(calls, [
          { command: COMMANDS.makeDirectory, args: { path: 'documents', options: { baseDir: 16, recursive: true } } },
          {
            command: COMMANDS.writeFile,
            args: pdf,
            headers: { path: encodeURIComponent(`documents/${stored}`), options: '{"baseDir":16}' },
          },
          { command: COMMANDS.resolveDirectory, args: { directory: 16 } },
          { command: COMMANDS.joinPaths, args: { paths: [CACHE, 'documents', stored] } },
          { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\statement.pdf` } },
        ]);
        assert.equal(tabs.length, 0);
      } finally {
        await client.close();
      }
    });
  }

  it('the CSV export, double-clicked, goes once through the save dialog with the server bytes, whatever the filters', async () => {
    const client = await openPatients(browser, 'secretary', '/patients?search=diop&gender=female&page=1', {
      bridge: {
        [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
        [COMMANDS.joinPaths]: { value: `${DOWNLOADS}\\patients-export.csv` },
        [COMMANDS.saveDialog]: { value: CHOSEN },
      },
    });
    try {
      const page = client.page;
      const release = await holdAnswers(page, `${API_BASE}/patients/export/`);
      const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/patients/export/`));
      await page.dblclick('button.export');
      // The button waits from the press until the file is written: no second request, no second dialog.
      await page.locator('button.export[aria-busy="true"]:disabled').waitFor();
      release();
      assert.equal((await answered).url(), `${API_BASE}/patients/export/`);
      const csv = await apiBytes('secretary', '/patients/export/');
      const lines = Buffer.from(csv).toString('utf8').split('\r\n').filter(Boolean);
      assert.equal(lines[0], `\uFEFF${CSV_HEADER}`);
      assert.equal(lines.length, 1 + 38, 'every patient, not the filtered page');

      assert.deepEqual(await commandsSent(page, 4), [
        { command: COMMANDS.resolveDirectory, args: { directory: 7 } },
        { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, 'patients-export.csv'] } },
        { command: COMMANDS.saveDialog, args: { options: { defaultPath: `${DOWNLOADS}\\patients-export.csv` } } },
        { command: COMMANDS.writeFile, args: csv, headers: { path: encodeURIComponent(CHOSEN), options: 'undefined' } },
      ]);
      await page.locator('button.export:enabled').waitFor();
      assert.equal((await foregroundCalls(page)).length, 4);
      assert.deepEqual(callsTo(client, '/patients/export/'), ['GET /patients/export/']);
    } finally {
      await client.close();
    }
  });
});

describe('in a plain browser', () => {
  it('the statement opens in a new tab', async () => {
    await closing(openPatients(browser, 'admin', '/patients?search=awa%20diop', { lang: 'en' }), async (client) => {
      const page = client.page;
      const answered = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/patients/1/statement-pdf/`));
      const opening = nextPdfTab(client);
      await page.click('button.statement');
      const { address } = await opening;
      const pdf = [...(await (await answered).body())];
      const shown = await page.evaluate((url) => fetch(url).then(async (r) => [...new Uint8Array(await r.arrayBuffer())]), await address);
      assert.deepEqual(shown, pdf);
    });
  });

  it('the CSV export downloads as patients-export.csv', async () => {
    await closing(openPatients(browser, 'nurse', '/patients?gender=male', { lang: 'fr' }), async (client) => {
      const downloading = client.page.waitForEvent('download');
      await client.page.click('button.export');
      const download = await downloading;
      assert.equal(download.suggestedFilename(), 'patients-export.csv');
      const text = (await readFile(await download.path())).toString('utf8');
      assert.ok(text.startsWith(`\uFEFF${CSV_HEADER}\r\n`));
      assert.ok(text.includes(',Diop,Awa,1988-04-12,female,'), 'a woman, though the list shows men');
    });
  });
});
