/**
 * The appointment list against the stand-in on a pinned morning: the address
 * holds the filters; typed and scanned patient numbers; each role's actions
 * on the same rows; take (refused, then granted), assign and hand back,
 * check-in and its queue ticket, a double press sent once, a failed load.
 */
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { changesLogged } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { choose, holdAnswers, notice, pause, pressTwice } from '../support/page';
import { type Lang, api } from '../support/session';
import { standIn } from '../support/stand-in';
import { actionsOf, appointmentsSettled, callsTo, openAppointments, resetPinned, rowAt } from './appointments-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });
beforeEach(() => resetPinned());

interface Listed {
  id: number;
  patient_display: string;
  time: string;
  date: string;
  doctor: number | null;
  doctor_display: string;
  queue_number: number | null;
  checked_in_at: string | null;
}

/** An appointment of the pinned day, as the front desk reads it from the server. */
async function appointmentOf(patient: string, time: string): Promise<Listed> {
  const page = await api<{ results: Listed[] }>('secretary', 'GET', '/appointments/?page=1&period=upcoming&page_size=100');
  const found = page.results.find((row) => row.patient_display === patient && row.time === time);
  assert.ok(found, `${patient} at ${time}`);
  return found;
}

describe('the address', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`no parameter asks the upcoming first page; checkedIn=false asks for it and leaves the box unticked; a box ticked then unticked leaves no trace (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        assert.deepEqual(callsTo(client, 'appointments'), ['GET /appointments/?page=1&period=upcoming']);

        await client.open('/appointments?checkedIn=false&status=confirmed');
        await appointmentsSettled(page);
        assert.equal(callsTo(client, 'appointments').at(-1), 'GET /appointments/?page=1&period=upcoming&status=confirmed&checked_in=false');
        assert.equal(await page.locator('.checked-in-only input').isChecked(), false);
        const names = await page.locator('td.patient').allTextContents();
        assert.ok(names.includes('Ousmane Gueye') && !names.includes('Mamadou Sow'), 'confirmed and not yet arrived');

        await page.click('.checked-in-only label');
        await page.waitForURL(/checkedIn=true/);
        // The box takes the place its parameter had.
        assert.equal(client.path(), '/appointments?checkedIn=true&status=confirmed');
        await page.click('.checked-in-only label');
        await page.waitForURL((url) => !url.search.includes('checkedIn'));
        assert.equal(client.path(), '/appointments?status=confirmed');
        await appointmentsSettled(page);
        assert.equal(callsTo(client, 'appointments').at(-1), 'GET /appointments/?page=1&period=upcoming&status=confirmed');

        await page.locator('mat-button-toggle', { hasText: lang === 'fr' ? 'Passés' : 'Past' }).click();
        await page.waitForURL(/period=past/);
        await page.click('.unassigned-only label');
        await page.waitForURL(/unassigned=true/);
        await appointmentsSettled(page);
        assert.equal(callsTo(client, 'appointments').at(-1), 'GET /appointments/?page=1&period=past&status=confirmed&assigned=false');
      });
    });
  }

  it('a typed number reaches the address 300 ms after the last key, untrimmed, back on page 1', async () => {
    const found = await api<{ results: { patient_number: string }[] }>('secretary', 'GET', '/patients/?search=khadija');
    const khadija = found.results[0]!.patient_number;
    await closing(openAppointments(browser, 'secretary', '/appointments?page=2'), async (client) => {
      const page = client.page;
      const before = callsTo(client, 'appointments').length;
      // The page's timers stand still while the keys go in, so a busy machine
      // cannot stretch the gap between two keys past the wait.
      // (Far enough ahead that a busy machine has not passed it by the time the clock stops.)
      await page.clock.pauseAt(await page.evaluate(() => Date.now() + 10_000));
      await page.locator('input[name="patientNumber"]').pressSequentially(`${khadija} `, { delay: 40 });
      await page.clock.runFor(299);
      assert.equal(client.path(), '/appointments?page=2');
      await page.clock.runFor(1);
      await page.clock.resume();
      await page.waitForURL(/patientNumber=/);
      await appointmentsSettled(page);
      assert.equal(client.path(), `/appointments?patientNumber=${khadija}%20`);
      assert.deepEqual(callsTo(client, 'appointments').slice(before), [`GET /appointments/?page=1&period=upcoming&patient_number=${khadija}%20`]);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a scanned slip puts the trimmed number in the field and the address (${lang})`, async () => {
      const found = await api<{ results: { patient_number: string }[] }>('secretary', 'GET', '/patients/?search=ousmane');
      const number = found.results[0]!.patient_number;
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        const scan = page.locator('button.scan');
        assert.equal(await scan.getAttribute('aria-label'), lang === 'fr' ? 'Scanner le ticket' : 'Scan the slip');
        await scan.click();
        // No camera here: the code comes as a hand-held reader types it, blanks and all.
        const dialog = page.locator('app-barcode-scan-dialog');
        await dialog.locator('input').fill(`  ${number}  `);
        await dialog.locator('input').press('Enter');
        await dialog.waitFor({ state: 'detached' });
        // The field is filled once the dialog's answer reaches the page, a moment after it closes.
        await page.waitForURL(/patientNumber=/);
        assert.equal(await page.locator('input[name="patientNumber"]').inputValue(), number);
        await appointmentsSettled(page);
        assert.equal(client.path(), `/appointments?patientNumber=${number}`);
        const names = await page.locator('td.patient').allTextContents();
        assert.ok(names.length > 0 && names.every((name) => name === 'Ousmane Gueye'), names.join(', '));
      });
    });
  }
});

describe("each role's actions on the same rows", () => {
  const FRONT_DESK = {
    khadija: ['assign', 'check-in', 'print-slip', 'confirm', 'edit', 'complete', 'no-show', 'cancel'],
    ousmane: ['assign', 'check-in', 'print-slip', 'edit', 'complete', 'no-show', 'cancel'],
    awa: ['print-ticket'],
    ibrahima: ['assign', 'print-ticket', 'edit', 'complete', 'no-show', 'cancel'],
  };
  const cases = [
    { who: 'secretary', header: ['export', 'walk-in', 'new'], rows: FRONT_DESK },
    { who: 'admin', header: ['export', 'walk-in', 'new'], rows: FRONT_DESK },
    // A doctor who also holds the front desk takes nothing: he assigns.
    { who: 'docdesk', header: ['export', 'walk-in', 'new'], rows: FRONT_DESK },
    {
      who: 'doctor',
      header: ['export', 'new'],
      rows: {
        khadija: ['take'],
        ousmane: ['check-in', 'print-slip', 'edit', 'complete', 'no-show', 'cancel'],
        awa: ['print-ticket'],
        ibrahima: ['take', 'print-ticket'],
      },
    },
    { who: 'nurse', header: ['export'], rows: { khadija: [], ousmane: [], awa: ['print-ticket'], ibrahima: ['print-ticket'] } },
  ];
  for (const { who, header, rows } of cases) {
    it(`${who}: header ${header.join(', ')}`, async () => {
      await closing(openAppointments(browser, who, '/appointments'), async (client) => {
        const page = client.page;
        assert.deepEqual(
          await page.$$eval('.header-actions button', (buttons) => buttons.map((button) => ['export', 'walk-in', 'new'].find((name) => button.classList.contains(name)))),
          header,
        );
        assert.deepEqual(
          {
            khadija: await actionsOf(rowAt(page, 'Khadija Ba', '10:00:00')),
            ousmane: await actionsOf(rowAt(page, 'Ousmane Gueye', '10:30:00')),
            awa: await actionsOf(rowAt(page, 'Awa Diop', '08:00:00')),
            ibrahima: await actionsOf(rowAt(page, 'Ibrahima Fall', '09:30:00')),
          },
          rows,
        );
      });
    });
  }

  it('a handset shows the same actions on record cards, with the queue ticket', async () => {
    const client = await openAppointments(browser, 'doctor', '/appointments', { viewport: { width: 390, height: 844 } });
    try {
      const page = client.page;
      assert.equal(await page.locator('app-appointment-list table').count(), 0);
      const card = page.locator('app-record-card', { has: page.locator('.title', { hasText: 'Ibrahima Fall' }) }).first();
      assert.deepEqual(await actionsOf(card), ['take', 'print-ticket']);
      assert.match((await card.locator('dl').textContent()) ?? '', /Cardiologie — N° 004/);
    } finally {
      await client.close();
    }
  });
});

describe('taking and assigning', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a take another doctor won first says so and shows who has it; the next take succeeds (${lang})`, async () => {
      await closing(openAppointments(browser, 'doctor', '/appointments?unassigned=true', { lang }), async (client) => {
        const page = client.page;
        const khadija = await appointmentOf('Khadija Ba', '10:00:00');
        // Doctor Diouf, of the same department, is quicker.
        await api('mdiouf', 'POST', `/appointments/${khadija.id}/take/`, {});
        await rowAt(page, 'Khadija Ba', '10:00:00').locator('button.take').click();
        const refusal = { fr: 'Un autre médecin a déjà pris en charge ce rendez-vous.', en: 'Another doctor has already taken this appointment.' }[lang];
        await page.locator('.action-error', { hasText: refusal }).waitFor();
        await appointmentsSettled(page);
        assert.equal(await rowAt(page, 'Khadija Ba', '10:00:00').count(), 0, 'no longer waiting for a doctor');

        await rowAt(page, 'Mame Diarra Thiam', '12:00:00').locator('button.take').click();
        assert.equal(await notice(page), lang === 'fr' ? 'Rendez-vous pris en charge.' : 'Appointment taken.');
        await page.locator('.action-error').waitFor({ state: 'detached' });
        const taken = await appointmentOf('Mame Diarra Thiam', '12:00:00');
        assert.equal(taken.doctor, 1);
      });
    });
  }

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`assigns to a doctor of the department, then hands back to it (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        const row = () => rowAt(page, 'Khadija Ba', '10:00:00');
        await row().locator('button.assign').click();
        const dialog = page.locator('app-appointment-assign-dialog');
        const handBack = lang === 'fr' ? 'Remettre au département (Cardiologie)' : 'Return to the department (Cardiologie)';
        // The select shows its choice once the department's doctors are read.
        await dialog.locator('.mat-mdc-select-value', { hasText: handBack }).waitFor();
        assert.equal((await dialog.locator('.mat-mdc-select-value').textContent())?.trim(), handBack);
        assert.equal(await dialog.locator('app-submit-button button').isDisabled(), true);
        await choose(page, 'app-appointment-assign-dialog mat-select', 'Marième Diouf');
        await dialog.locator('app-submit-button button').click();
        await dialog.waitFor({ state: 'detached' });
        assert.equal(await notice(page), lang === 'fr' ? 'Rendez-vous attribué.' : 'Appointment assigned.');
        await row().locator('td.doctor', { hasText: 'Dr Marième Diouf' }).waitFor();

        await row().locator('button.assign').click();
        // The select shows the doctor once the department's doctors are read.
        await dialog.locator('.mat-mdc-select-value', { hasText: 'Marième Diouf' }).waitFor();
        await choose(page, 'app-appointment-assign-dialog mat-select', handBack);
        await dialog.locator('app-submit-button button').click();
        await dialog.waitFor({ state: 'detached' });
        await row().locator('td.doctor.unassigned').waitFor();
        assert.equal((await appointmentOf('Khadija Ba', '10:00:00')).doctor, null);
      });
    });
  }
});

describe('arrivals', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a check-in gives the next number of the department's queue, and the ticket replaces the slip (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        const row = () => rowAt(page, 'Ousmane Gueye', '10:30:00');
        await row().locator('button.check-in').click();
        const ticket = lang === 'fr' ? 'Cardiologie — N° 006' : 'Cardiologie — No. 006';
        await row().locator('.checked-in', { hasText: ticket }).waitFor();
        assert.deepEqual(await actionsOf(row()), ['assign', 'print-ticket', 'edit', 'complete', 'no-show', 'cancel']);
        const stored = await appointmentOf('Ousmane Gueye', '10:30:00');
        assert.equal(stored.queue_number, 6);

        // In a plain browser the ticket opens in a tab of its own.
        const opening = nextPdfTab(client);
        const answered = page.waitForResponse((response) => response.url() === `${API_BASE}/appointments/${stored.id}/ticket-pdf/`);
        await row().locator('button.print-ticket').click();
        const { address } = await opening;
        const response = await answered;
        assert.equal(response.status(), 200);
        assert.equal(response.request().headers()['accept-language'], lang);
        assert.match(await address, /^blob:/);
      });
    });
  }

  it("a status change sends the status alone and the row follows; today stays the page's own past midnight", async () => {
    await closing(openAppointments(browser, 'secretary', '/appointments'), async (client) => {
      const page = client.page;
      const row = () => rowAt(page, 'Babacar Mbaye', '11:30:00');
      // The page's clock passes midnight; the rows drawn after it still count the day the page was opened on as today.
      await page.clock.fastForward('14:00:00');
      const patched = page.waitForRequest((request) => request.method() === 'PATCH');
      await row().locator('button.confirm').click();
      assert.deepEqual((await patched).postDataJSON(), { status: 'confirmed' });
      await row().locator('.status-chip-info').waitFor();
      assert.deepEqual(await actionsOf(row()), ['assign', 'check-in', 'print-slip', 'edit', 'complete', 'no-show', 'cancel']);
    });
  });

  // A fast double click: the second press lands before the page draws again.
  const doubled = [
    { action: 'check-in', patient: 'Ousmane Gueye', time: '10:30:00', call: (id: number) => `POST /api/v1/appointments/${id}/check-in/ 200`, shown: '.checked-in' },
    { action: 'confirm', patient: 'Babacar Mbaye', time: '11:30:00', call: (id: number) => `PATCH /api/v1/appointments/${id}/ 200`, shown: '.status-chip-info' },
  ];
  for (const { action, patient, time, call, shown } of doubled) {
    it(`${action} pressed twice at once sends one request; the row waits for its answer, and no refusal shows`, async () => {
      const { id } = await appointmentOf(patient, time);
      await closing(openAppointments(browser, 'secretary', '/appointments'), async (client) => {
        const page = client.page;
        const row = () => rowAt(page, patient, time);
        const release = await holdAnswers(page, `${API_BASE}/appointments/${id}/**`);
        await standIn.clearRequests();
        // The page shows the button busy before the browser reports the request it sent.
        const sent = page.waitForRequest((request) => !['GET', 'OPTIONS'].includes(request.method()) && request.url().includes(`/appointments/${id}/`));
        await pressTwice(row().locator(`button.${action}`));
        // While the answer is held: this button busy, the row's other actions disabled, one request out.
        await row().locator(`button.${action}[aria-busy="true"]:disabled`).waitFor();
        assert.equal(await row().locator('button.cancel').isDisabled(), true);
        await sent;
        assert.equal(callsTo(client, 'appointments').filter((sent) => !sent.startsWith('GET ')).length, 1);
        release();
        await row().locator(shown).waitFor();
        assert.deepEqual(await changesLogged(), [call(id)]);
        assert.equal(await page.locator('app-appointment-list .action-error').count(), 0);
      });
    });
  }

  it('a failed load says why and offers a retry, never "no appointments"', async () => {
    await closing(openAppointments(browser, 'secretary', '/appointments'), async (client) => {
      const page = client.page;
      await page.route(`${API_BASE}/appointments/?*`, (route) => route.fulfill({ status: 503, json: { code: 'down', message: 'Base de données indisponible.', field: null } }), { times: 1 });
      await page.locator('.mat-mdc-paginator-navigation-next').click();
      await page.locator('app-appointment-list app-load-failure').waitFor();
      assert.equal((await page.locator('app-load-failure p').textContent())?.trim(), 'Base de données indisponible.');
      assert.equal(await page.getByText('Aucun rendez-vous').count(), 0);
      await page.click('app-load-failure button.retry');
      await page.locator('app-appointment-list table').waitFor();
      assert.equal(client.path(), '/appointments?page=2');
    });
  });
});
