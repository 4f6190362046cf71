/**
 * Booking, walk-ins and edits against the stand-in on a pinned morning: a
 * booking offers its slip, a walk-in its ticket; an overdue appointment
 * still saves; the server's refusals land under their field or in the
 * alert line.
 */
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { choose, notice, pickPatient, shownValue } from '../support/page';
import { type Lang, api } from '../support/session';
import { standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { appointmentsSettled, openAppointments, resetPinned, rowAt } from './appointments-helpers';
import { browserForFile } from '../support/test-file';
import { nextPdfTab } from '../support/pdf-tab';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });
beforeEach(() => resetPinned());

const FORM = 'app-appointment-form';

/** The date as the field takes it in each language. */
const TOMORROW = { fr: '06/03/2026', en: '3/6/2026' };

/** Books Kouadio Yao with Dr Ndiaye today at 15:30, when the doctor already has an appointment. */
async function bookTakenSlot(page: Page, lang: Lang): Promise<void> {
  await page.click('button.new');
  await pickPatient(page, page.locator(FORM), 'kouadio', /Kouadio Yao/);
  await choose(page, `${FORM} .department mat-select`, 'Cardiologie');
  await choose(page, `${FORM} .doctor mat-select`, 'Mamadou Ndiaye');
  await page.locator(`${FORM} .date input`).fill(lang === 'fr' ? '05/03/2026' : '3/5/2026');
  await page.locator(`${FORM} .time input`).fill('15:30');
  await page.click(`${FORM} ${SUBMIT_BUTTON}`);
}

describe('booking', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a booking with a department only closes with the appointment and offers its slip for 10 s (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        await page.click('button.new');
        await pickPatient(page, page.locator(FORM), 'kouadio', /Kouadio Yao/);
        await choose(page, `${FORM} .department mat-select`, 'Pédiatrie');
        const hint = lang === 'fr' ? 'Sans médecin choisi' : 'With no doctor selected';
        await page.locator(`${FORM} .department mat-hint`, { hasText: hint }).waitFor();
        await page.locator(`${FORM} .date input`).fill(TOMORROW[lang]);
        await page.locator(`${FORM} .time input`).fill('09:45');
        const created = page.waitForResponse((response) => response.url() === `${API_BASE}/appointments/` && response.request().method() === 'POST');
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        const response = await created;
        assert.equal(response.status(), 201);
        const sent = response.request().postDataJSON() as Record<string, unknown>;
        assert.deepEqual({ ...sent, patient: typeof sent.patient }, { patient: 'number', doctor: null, department: 2, reason: '', date: '2026-03-06', time: '09:45' });
        const appointment = (await response.json()) as { id: number };
        await page.locator(FORM).waitFor({ state: 'detached' });

        const bar = page.locator('.app-snackbar-success');
        await bar.waitFor();
        assert.match((await bar.textContent()) ?? '', lang === 'fr' ? /Rendez-vous enregistré\. Imprimer le ticket pour le patient \?/ : /Appointment saved\. Print the slip for the patient\?/);
        const opening = nextPdfTab(client);
        const slip = page.waitForResponse((answer) => answer.url() === `${API_BASE}/appointments/${appointment.id}/slip-pdf/`);
        await bar.locator('button', { hasText: lang === 'fr' ? 'Imprimer' : 'Print' }).click();
        const { address } = await opening;
        assert.equal((await slip).status(), 200);
        assert.match(await address, /^blob:/);
      });
    });
  }

  it('the rules speak before anything is sent; a department alone is enough', async () => {
    await closing(openAppointments(browser, 'doctor', '/appointments', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click('button.new');
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      await page.click(`${FORM} h2`);
      // The errors are drawn at the next rendering, which may come after the clicks have returned.
      await page.locator(`${FORM} mat-error`, { hasText: 'Time is required' }).waitFor();
      const errors = await page.locator(`${FORM} mat-error`).allTextContents();
      assert.deepEqual(
        errors.map((text) => text.trim()).filter(Boolean),
        ['Patient is required', 'Choose a doctor or a department', 'Date is required', 'Time is required'],
      );
      assert.ok(!client.requests.some((request) => request.method() === 'POST'));
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a doctor already booked then is refused under the time field, and the dialog stays (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        await bookTakenSlot(page, lang);
        const refusal = lang === 'fr' ? 'Ce médecin a déjà un rendez-vous à cette heure.' : 'This doctor already has an appointment at this time.';
        await page.locator(`${FORM} .time mat-error`, { hasText: refusal }).waitFor();
        assert.equal(await page.locator(`${FORM} app-form-alert [role="alert"]`).count(), 0);
        // Typing in the field takes its refusal away.
        await page.locator(`${FORM} .time input`).fill('15:45');
        await page.locator(`${FORM} .time mat-error`).waitFor({ state: 'detached' });
      });
    });
  }

  it('a refusal under the time field goes as the next try is sent; a server failure then shows alone', async () => {
    await closing(openAppointments(browser, 'secretary', '/appointments', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await bookTakenSlot(page, 'fr');
      await page.locator(`${FORM} .time mat-error`, { hasText: 'Ce médecin a déjà un rendez-vous à cette heure.' }).waitFor();

      // Nothing changed in the form: the same booking is sent again, and the server fails this time.
      await standIn.forceAnswer('POST', '/appointments/', 500, undefined, { once: true });
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      const alert = page.locator(`${FORM} app-form-alert [role="alert"]`);
      await alert.waitFor();
      assert.match((await alert.textContent()) ?? '', /^\s*Impossible d'enregistrer le rendez-vous\. Erreur interne du serveur.*\(erreur 500\)\.\s*$/);
      assert.deepEqual((await page.locator(`${FORM} mat-error`).allTextContents()).map((text) => text.trim()).filter(Boolean), []);
      assert.equal(await page.locator(`${FORM} mat-form-field.time.mat-form-field-invalid`).count(), 0);
    });
  });
});

describe('walk-ins', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a walk-in is checked in at once, its notice shows the queue ticket and opens it (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments', { lang }), async (client) => {
        const page = client.page;
        await page.click('button.walk-in');
        // Counted once the form is drawn: before, there is no date field to find either.
        await page.locator(`${FORM} app-patient-picker input`).waitFor();
        assert.equal(await page.locator(`${FORM} .date`).count(), 0);
        await pickPatient(page, page.locator(FORM), 'lamine', /Lamine Sylla/);
        await choose(page, `${FORM} .department mat-select`, 'Cardiologie');
        const created = page.waitForResponse((response) => response.url() === `${API_BASE}/appointments/walk-in/`);
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        const appointment = (await (await created).json()) as { id: number; ticket_number: string };
        const ticket = lang === 'fr' ? 'Arrivée enregistrée : Cardiologie — N° 006.' : 'Checked in: Cardiologie — No. 006.';
        const bar = page.locator('.app-snackbar-success');
        await bar.locator('.mat-mdc-snack-bar-label', { hasText: ticket }).first().waitFor();
        const opening = nextPdfTab(client);
        const pdf = page.waitForResponse((answer) => answer.url() === `${API_BASE}/appointments/${appointment.id}/ticket-pdf/`);
        await bar.locator('button').click();
        assert.equal((await pdf).status(), 200);
        assert.match(await (await opening).address, /^blob:/);
        await appointmentsSettled(page);
        assert.ok((await page.locator('td.patient').allTextContents()).includes('Lamine Sylla'));
      });
    });
  }
});

describe('editing', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`an overdue appointment still saves with its day, says so and offers no slip (${lang})`, async () => {
      await closing(openAppointments(browser, 'secretary', '/appointments?period=past&status=pending', { lang }), async (client) => {
        const page = client.page;
        const row = rowAt(page, 'Cheikh Ndiaye', '11:00:00', '2026-03-02');
        await row.locator('button.edit').click();
        const form = page.locator(FORM);
        assert.equal(await shownValue(form.locator('app-patient-picker input')), 'Cheikh Ndiaye');
        assert.equal(await shownValue(form.locator('.time input')), '11:00');
        await form.locator('.reason textarea').fill('Contrôle ECG, reporté');
        const saved = page.waitForRequest((request) => request.method() === 'PUT');
        await form.locator(SUBMIT_BUTTON).click();
        const body = (await saved).postDataJSON() as Record<string, unknown>;
        assert.deepEqual([body.date, body.time, body.reason], ['2026-03-02', '11:00', 'Contrôle ECG, reporté']);
        assert.equal(await notice(page), lang === 'fr' ? 'Rendez-vous enregistré avec succès.' : 'Appointment saved.');
        await form.waitFor({ state: 'detached' });
        assert.equal(await page.locator('.app-snackbar-success button').count(), 0);
        const [stored] = (await api<{ results: { reason: string }[] }>('secretary', 'GET', '/appointments/?period=past&status=pending')).results;
        assert.equal(stored?.reason, 'Contrôle ECG, reporté');
      });
    });
  }

  it('changing the department drops the doctor chosen before; loading an edit does not', async () => {
    await closing(openAppointments(browser, 'secretary', '/appointments'), async (client) => {
      const page = client.page;
      await rowAt(page, 'Ousmane Gueye', '10:30:00').locator('button.edit').click();
      const form = page.locator(FORM);
      await form.locator('.doctor .mat-mdc-select-value', { hasText: 'Mamadou Ndiaye' }).waitFor();
      await choose(page, `${FORM} .department mat-select`, 'Pédiatrie');
      await form.locator('.doctor .mat-mdc-select-value', { hasText: 'Premier médecin disponible du département' }).waitFor();
      await page.click(`${FORM} .doctor mat-select`);
      await page.locator('mat-option').first().waitFor();
      const doctors = await page.locator('mat-option').allTextContents();
      assert.deepEqual(doctors.map((text) => text.trim()), ['Premier médecin disponible du département', 'Rama Diagne', 'Oumar Thiam']);
    });
  });
});
