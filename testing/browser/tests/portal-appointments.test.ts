/**
 * The portal's appointments against the stand-in: the cancellation row by
 * status and delay, one question at a time, a refused cancellation, a
 * cancellation that goes through once however fast yes is pressed, and
 * booking: the active doctors only, the first field focused, a body without
 * patient, a refusal under its field.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page, Request } from 'playwright-core';

import { changesLogged } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { choose, holdAnswers, notice, openSelect, pressTwice, tabTo } from '../support/page';
import { type Lang, api } from '../support/session';
import { standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { PATIENT, answerList, cardTexts, openPortal, pageOf, waitForCards } from './portal-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LIST = 'app-portal-appointments';
const FORM = 'app-portal-appointment-form';

const TEXT = {
  question: { fr: "Confirmer l'annulation ?", en: 'Confirm cancellation?' },
  cancel: { fr: 'Annuler', en: 'Cancel' },
  requested: { fr: 'Rendez-vous demandé avec succès.', en: 'Appointment requested.' },
  cancelError: { fr: "Impossible d'annuler ce rendez-vous.", en: 'Unable to cancel this appointment.' },
  status: {
    fr: { pending: 'En attente', confirmed: 'Confirmé', completed: 'Terminé', cancelled: 'Annulé', no_show: 'Absence' },
    en: { pending: 'Pending', confirmed: 'Confirmed', completed: 'Completed', cancelled: 'Cancelled', no_show: 'No-show' },
  },
} as const;

/** A day and time `hours` from now, on the clinic's clock (UTC, as Dakar). */
function inHours(hours: number): { date: string; time: string } {
  const at = new Date(Date.now() + hours * 3_600_000);
  const iso = at.toISOString();
  return { date: iso.slice(0, 10), time: iso.slice(11, 16) };
}

function appointment(id: number, status: string, hours: number) {
  return {
    id,
    patient: 8,
    patient_display: 'Ousmane Gueye',
    doctor: 1,
    doctor_display: 'Dr Mamadou Ndiaye',
    department: null,
    date: inHours(hours).date,
    time: inHours(hours).time,
    reason: id === 1 ? '<b>Contrôle</b>' : '',
    status,
    checked_in_at: null,
    ticket_number: '',
    queue_number: null,
  };
}

/** Which cards offer the cancellation, by id. */
async function cancellable(page: Page): Promise<number[]> {
  const cards = await page.locator(`${LIST} .portal-card`).evaluateAll((items) => items.map((card) => !!card.querySelector('.cancel-row')));
  return cards.flatMap((offered, index) => (offered ? [index + 1] : []));
}

describe('the cancellation row', () => {
  it('shows on pending and confirmed appointments more than 24 h ahead only; one question at a time; no sends nothing', async () => {
    await closing(openPortal(browser, '/portal/prescriptions', { lang: 'en' }), async (client) => {
      const page = client.page;
      await answerList(
        page,
        '/appointments/',
        pageOf([
          appointment(1, 'confirmed', 25),
          appointment(2, 'pending', 23),
          appointment(3, 'pending', 24 + 1 / 60 + 0.01),
          appointment(4, 'confirmed', 23.99),
          appointment(5, 'completed', 72),
          appointment(6, 'cancelled', 72),
          appointment(7, 'no_show', 72),
          appointment(8, 'pending', -48),
        ]),
      );
      await page.click('app-portal-shell a.menu-item[href="/portal/appointments"]');
      await waitForCards(page, LIST);
      assert.deepEqual(await cancellable(page), [1, 3]);
      const [first] = await cardTexts(page, LIST, ['when', 'doctor', 'reason']);
      assert.deepEqual(first, { when: `${inHours(25).date} · ${inHours(25).time}`, doctor: 'Dr Mamadou Ndiaye', reason: '<b>Contrôle</b>' });
      assert.deepEqual(
        await page.locator(`${LIST} app-status-chip`).allTextContents().then((texts) => texts.map((text) => text.trim())),
        ['Confirmed', 'Pending', 'Pending', 'Confirmed', 'Completed', 'Cancelled', 'No-show', 'Pending'],
      );
      const chipClasses = await page.locator(`${LIST} app-status-chip span`).evaluateAll((chips) => chips.map((chip) => chip.className));
      assert.deepEqual(chipClasses.slice(0, 2).concat(chipClasses.slice(4, 7)), [
        'status-chip-info',
        'status-chip-warning',
        'status-chip-success',
        'status-chip-error',
        'status-chip-error',
      ]);

      const cards = page.locator(`${LIST} .portal-card`);
      await cards.nth(0).locator('button.cancel').click();
      assert.equal((await cards.nth(0).locator('.question').textContent())?.trim(), TEXT.question.en);
      await cards.nth(2).locator('button.cancel').click();
      // The page draws the change a moment after the press.
      await cards.nth(2).locator('.question').waitFor();
      await cards.nth(0).locator('.question').waitFor({ state: 'detached' });
      assert.equal(await cards.nth(0).locator('.question').count(), 0);
      assert.equal(await cards.nth(0).locator('button.cancel').count(), 1);
      assert.equal(await page.locator(`${LIST} .question`).count(), 1);

      const sent: string[] = [];
      page.on('request', (request: Request) => {
        if (request.method() === 'POST') sent.push(request.url());
      });
      await cards.nth(2).locator('button.no').click();
      await cards.nth(2).locator('button.cancel').waitFor();
      assert.deepEqual(sent, []);
    });
  });

  it("by keys alone: Enter on Cancel puts the keyboard on the question's No, so Enter again cancels nothing and puts it back on Cancel", async () => {
    await closing(openPortal(browser, '/portal/prescriptions', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await answerList(page, '/appointments/', pageOf([appointment(1, 'confirmed', 25), appointment(3, 'pending', 48)]));
      await page.click('app-portal-shell a.menu-item[href="/portal/appointments"]');
      await waitForCards(page, LIST);
      const sent: string[] = [];
      page.on('request', (request: Request) => {
        if (request.method() === 'POST') sent.push(request.url());
      });
      const second = page.locator(`${LIST} .portal-card`).nth(1);

      // From the list's head, Tab as a keyboard user does, up to the second card's Cancel.
      await page.locator(`${LIST} button.book`).focus();
      await tabTo(page, second.locator('button.cancel'));
      await page.keyboard.press('Enter');
      await second.locator('button.no:focus').waitFor();
      assert.equal((await second.locator('.question').textContent())?.trim(), TEXT.question.fr);
      await page.keyboard.press('Enter');
      await second.locator('button.cancel:focus').waitFor();
      assert.deepEqual(sent, []);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a cancellation sends once with a spinner, then reloads, however fast yes is pressed; a refusal fills the error line and offers the button again (${lang})`, async () => {
      const target = appointment(1, 'confirmed', 72);
      const booked = await api<{ id: number }>(PATIENT, 'POST', '/appointments/', { doctor: 2, date: target.date, time: '10:00', reason: '' });
      await closing(openPortal(browser, '/portal/appointments', { lang }), async (client) => {
        const page = client.page;
        await waitForCards(page, LIST);
        const card = page.locator(`${LIST} .portal-card`, { has: page.locator('.doctor', { hasText: 'Rama Diagne' }) }).first();

        // First a refusal, held back until the spinner has been seen.
        await page.route(`${API_BASE}/appointments/${booked.id}/cancel/`, (route) =>
          route.fulfill({ status: 400, json: { code: 'cancel_too_late', message: 'Trop tard.', field: null } }),
        );
        const release = await holdAnswers(page, `${API_BASE}/appointments/${booked.id}/cancel/`);
        await card.locator('button.cancel').click();
        await card.locator('button.yes').click();
        await card.locator('mat-spinner').waitFor();
        assert.equal(await card.locator('button.yes, button.no').count(), 0);
        release();
        const line = page.locator(`${LIST} .error-line`);
        await line.waitFor();
        assert.equal((await line.textContent())?.trim(), 'Trop tard.');
        await card.locator('button.cancel').waitFor();
        // Pressing cancel again clears the line.
        await card.locator('button.cancel').click();
        await line.waitFor({ state: 'detached' });

        await page.unroute(`${API_BASE}/appointments/${booked.id}/cancel/`);
        const cancelled = page.waitForResponse((r) => r.url() === `${API_BASE}/appointments/${booked.id}/cancel/`);
        const reloaded = page.waitForResponse((r) => r.url() === `${API_BASE}/appointments/?page=1`);
        await standIn.clearRequests();
        // Yes pressed twice at once, as a fast double click lands it: one cancellation, no refusal.
        await pressTwice(card.locator('button.yes'));
        assert.equal((await cancelled).status(), 200);
        await reloaded;
        await card.locator('app-status-chip', { hasText: TEXT.status[lang].cancelled }).waitFor();
        assert.equal(await card.locator('.cancel-row').count(), 0);
        assert.deepEqual(await changesLogged(), [`POST /api/v1/appointments/${booked.id}/cancel/ 200`]);
        assert.equal(await line.count(), 0);
      });
    });
  }

  it('a network failure reads as the page says it', async () => {
    const target = appointment(1, 'confirmed', 72);
    const booked = await api<{ id: number }>(PATIENT, 'POST', '/appointments/', { doctor: 2, date: target.date, time: '11:00', reason: '' });
    await closing(openPortal(browser, '/portal/appointments', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await waitForCards(page, LIST);
      await page.route(`${API_BASE}/appointments/${booked.id}/cancel/`, (route) => route.abort());
      const card = page.locator(`${LIST} .portal-card`, { has: page.locator('.when', { hasText: `${target.date} · 11:00` }) });
      await card.locator('button.cancel').click();
      await card.locator('button.yes').click();
      const line = page.locator(`${LIST} .error-line`);
      await line.waitFor();
      assert.ok((await line.textContent())?.trim().startsWith(TEXT.cancelError.fr));
    });
  });
});

describe('booking', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`asks for the active doctors, focuses the doctor, sends no patient, then reloads the list (${lang})`, async () => {
      await closing(openPortal(browser, '/portal/appointments', { lang }), async (client) => {
        const page = client.page;
        await waitForCards(page, LIST);
        const doctorsRead = page.waitForRequest((r) => r.url().startsWith(`${API_BASE}/doctors/`));
        await page.click(`${LIST} button.book`);
        const doctors = new URL((await doctorsRead).url());
        assert.deepEqual(Object.fromEntries(doctors.searchParams), { page_size: '100', is_active: 'true' });
        await page.locator(FORM).waitFor();
        await page.waitForFunction(() => document.activeElement?.classList.contains('doctor-select') ?? false);
        const width = await page.locator('.cdk-overlay-pane:has(app-portal-appointment-form)').evaluate((pane) => (pane as HTMLElement).style.width);
        assert.equal(width, '600px');

        // The select opens only once the doctors have come: on a loaded machine the first press may come before them.
        await openSelect(page, page.locator(`${FORM} mat-select`));
        await page.locator('.cdk-overlay-pane mat-option', { hasText: 'Rama Diagne' }).click();
        await page.locator('.cdk-overlay-pane mat-option').first().waitFor({ state: 'detached' });
        const day = inHours(24 * 9).date;
        const [year, month, date] = day.split('-');
        await page.locator(`${FORM} .date input`).fill(lang === 'fr' ? `${date}/${month}/${year}` : `${Number(month)}/${Number(date)}/${year}`);
        await page.locator(`${FORM} .time input`).fill('09:45');
        await page.locator(`${FORM} textarea`).fill('Douleurs au dos');
        const posted = page.waitForRequest((r) => r.method() === 'POST' && r.url() === `${API_BASE}/appointments/`);
        const reloaded = page.waitForResponse((r) => r.url() === `${API_BASE}/appointments/?page=1`);
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        assert.deepEqual((await posted).postDataJSON(), { doctor: 2, date: day, time: '09:45', reason: 'Douleurs au dos' });
        assert.equal(await notice(page), TEXT.requested[lang]);
        await page.locator(FORM).waitFor({ state: 'detached' });
        await reloaded;
        await page.locator(`${LIST} .when`, { hasText: `${day} · 09:45` }).waitFor();
      });
    });
  }

  it('rules stop the sending; a taken slot shows under the time and keeps the dialog and its values', async () => {
    const day = inHours(24 * 10).date;
    await api(PATIENT, 'POST', '/appointments/', { doctor: 2, date: day, time: '08:30', reason: '' });
    await closing(openPortal(browser, '/portal/appointments', { lang: 'en' }), async (client) => {
      const page = client.page;
      await waitForCards(page, LIST);
      await page.click(`${LIST} button.book`);
      await page.locator(FORM).waitFor();
      await page.locator(`${FORM} textarea`).fill('x'.repeat(256));
      const posts: string[] = [];
      page.on('request', (request) => {
        if (request.method() === 'POST') posts.push(request.url());
      });
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      const errors = async () => (await page.locator(`${FORM} mat-error`).allTextContents()).map((text) => text.trim()).filter(Boolean);
      await page.waitForFunction((form) => document.querySelectorAll(`${form} mat-error`).length >= 3, FORM);
      // The reason keeps what was typed and says it is too long.
      assert.equal((await page.locator(`${FORM} textarea`).inputValue()).length, 256);
      assert.deepEqual(await errors(), ['Doctor is required', 'Date is required', 'Time is required', '255 characters maximum']);
      assert.deepEqual(posts, []);

      await choose(page, `${FORM} mat-select`, 'Rama Diagne');
      const [year, month, date] = day.split('-');
      await page.locator(`${FORM} .date input`).fill(`${Number(month)}/${Number(date)}/${year}`);
      await page.locator(`${FORM} .time input`).fill('08:30');
      await page.locator(`${FORM} textarea`).fill('');
      const answered = page.waitForResponse((r) => r.request().method() === 'POST' && r.url() === `${API_BASE}/appointments/`);
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      assert.equal((await answered).status(), 400);
      const under = page.locator(`${FORM} .time mat-error`);
      await under.filter({ hasText: /\S/ }).waitFor();
      assert.ok(((await under.textContent()) ?? '').trim().length > 0);
      assert.equal(await page.locator(`${FORM} app-form-alert p`).count(), 0);
      assert.equal(await page.locator(`${FORM} .time input`).inputValue(), '08:30');
    });
  });
});
