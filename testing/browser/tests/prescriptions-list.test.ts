/**
 * The prescription list against the stand-in: which rows offer the PDF to
 * whom, the PDF reaching the desktop host as "document.pdf" or a browser
 * tab, the filters in the address, markup in a medication name.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { COMMANDS, commandsSent } from '../support/fake-bridge';
import { choose, shownValue } from '../support/page';
import { api } from '../support/session';
import { LISTS, findOne, openList, readsSent } from './clinical-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LIST = LISTS.prescriptions;
const FORM = 'app-prescription-form';
const CACHE = 'C:\\Users\\rama\\AppData\\Local\\com.korvel.desktop';

/** Each row on screen: its doctor, status chip and whether it offers the PDF. */
async function rowsShown(page: Page): Promise<{ doctor: string; status: string; pdf: boolean }[]> {
  return page.locator(`${LIST} tr.mat-mdc-row`).evaluateAll((rows) =>
    rows.map((row) => ({
      doctor: row.querySelector('td.doctor')?.textContent?.trim() ?? '',
      status: row.querySelector('app-status-chip')?.textContent?.trim() ?? '',
      pdf: row.querySelector('button.pdf') !== null,
    })),
  );
}

describe('the PDF button', () => {
  it('a doctor gets it on his own rows only; an administrator on every row, drafts included', async () => {
    for (const { username, own } of [
      { username: 'doctor', own: (doctor: string) => doctor === 'Dr Mamadou Ndiaye' },
      { username: 'admin', own: () => true },
    ]) {
      await closing(openList(browser, username, 'prescriptions', '', { lang: 'en' }), async (client) => {
        const rows = await rowsShown(client.page);
        assert.ok(rows.length > 5);
        assert.ok(rows.some((row) => row.doctor !== 'Dr Mamadou Ndiaye'), `${username} sees colleagues' prescriptions`);
        assert.ok(rows.some((row) => row.status === 'Draft' && row.pdf) , `${username}: a draft offers it too`);
        assert.deepEqual(
          rows.filter((row) => row.pdf !== own(row.doctor)),
          [],
          `${username}: the PDF button on exactly the rows allowed`,
        );
      });
    }
  });

  it('inside the desktop host the row PDF is written as "document.pdf" and opened', async () => {
    const own = await findOne<{ id: number; doctor_display: string }>('doctor', '/prescriptions/?search=awa%20diop', (row) => row.doctor_display === 'Dr Mamadou Ndiaye');
    const client = await openList(browser, 'doctor', 'prescriptions', '?search=awa%20diop', {
      lang: 'fr',
      bridge: {
        [COMMANDS.resolveDirectory]: { value: CACHE },
        [COMMANDS.joinPaths]: { value: `${CACHE}\\documents\\ordonnance.pdf` },
      },
    });
    try {
      const page = client.page;
      const answered = page.waitForResponse((r) => r.url() === `${API_BASE}/prescriptions/${own.id}/pdf/`);
      const rows = await page.locator(`${LIST} tr.mat-mdc-row`).all();
      const listed = await api<{ results: { id: number }[] }>('doctor', 'GET', '/prescriptions/?page=1&search=awa%20diop');
      await rows[listed.results.findIndex((row) => row.id === own.id)]!.locator('button.pdf').click();
      const response = await answered;
      const pdf = [...(await response.body())];
      assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), '%PDF-');
      const calls = await commandsSent(page, 5);
      const stored = (calls[3]?.args as { paths: string[] }).paths[2]!;
      assert.match(stored, /^\d+-document\.pdf$/);
      assert.deepEqual(calls[1], {
        command: COMMANDS.writeFile,
        args: pdf,
        headers: { path: encodeURIComponent(`documents/${stored}`), options: '{"baseDir":16}' },
      });
      assert.deepEqual(calls[4], { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\ordonnance.pdf` } });
    } finally {
      await client.close();
    }
  });

  it("in a plain browser the form's PDF opens in a new tab", async () => {
    await closing(openList(browser, 'admin', 'prescriptions', '?status=validated', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.locator(`${LIST} button.open`).first().click();
      const button = page.locator(`${FORM} .workflow button.pdf`);
      await button.waitFor();
      const opening = nextPdfTab(client);
      const answered = page.waitForResponse((r) => /\/prescriptions\/\d+\/pdf\/$/.test(r.url()));
      await button.click();
      const { address } = await opening;
      assert.equal((await answered).status(), 200);
      assert.match(await address, /^blob:/);
    });
  });
});

describe('the list', () => {
  it('the status and the search live in the address and start again from page 1', async () => {
    await closing(openList(browser, 'admin', 'prescriptions', '?page=2', { lang: 'en' }), async (client) => {
      const page = client.page;
      await choose(page, `${LIST} .status-filter mat-select`, 'Cancelled');
      await page.waitForURL((url) => url.searchParams.get('status') === 'cancelled' && !url.searchParams.has('page'));
      await page.locator(`${LIST} .search-field input`).fill('thiam');
      await page.waitForURL((url) => url.searchParams.get('search') === 'thiam' && url.searchParams.get('status') === 'cancelled');
      await page.locator(`${LIST} td.patient`, { hasText: 'Mame Diarra Thiam' }).waitFor();
      assert.deepEqual(
        (await rowsShown(page)).map((row) => row.status),
        ['Cancelled'],
      );
      assert.ok(readsSent(client, 'prescriptions').includes('/prescriptions/?page=1&search=thiam&status=cancelled'));
    });
  });

  it('markup in a medication name is shown as text', async () => {
    const draft = await findOne<{ id: number; patient: number; consultation: number; doctor: number; doctor_display: string }>(
      'doctor',
      '/prescriptions/?status=draft&search=awa%20diop',
      (row) => row.doctor_display === 'Dr Mamadou Ndiaye',
    );
    const name = '<img src=x onerror="document.title=\'hacked\'"><b>Amlodipine</b>';
    await api('doctor', 'PUT', `/prescriptions/${draft.id}/`, {
      patient: draft.patient,
      consultation: draft.consultation,
      doctor: draft.doctor,
      notes: '<script>document.title="hacked"</script>',
      items: [{ medication_name: name, dosage: '1', frequency: '1/j', duration: '30 j', quantity: 1, instructions: '<i>x</i>' }],
    });
    await closing(openList(browser, 'doctor', 'prescriptions', '?status=draft&search=awa%20diop', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.locator(`${LIST} button.open`).first().click();
      const medication = page.locator(`${FORM} fieldset.line .medication input`);
      await medication.waitFor();
      assert.equal(await shownValue(medication), name);
      assert.equal(await page.locator(`${FORM} .notes textarea`).inputValue(), '<script>document.title="hacked"</script>');
      assert.equal(await page.locator(`${FORM} img, ${FORM} b, ${FORM} script`).count(), 0);
      assert.notEqual(await page.title(), 'hacked');
    });
  });
});
