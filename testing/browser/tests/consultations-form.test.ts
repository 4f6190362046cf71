/**
 * The consultation dialog against the stand-in: a moment typed in Paris and
 * read back, one POST then PUT, the complete hint, the workflow with its
 * question and the save of unsaved text first, who the doctor is, where the
 * server's refusals show.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { clickPastSuggestions, notice, noticeShown, openSelect, pickPatient, shownText, unreadNotices } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { answer, changesSent, errorLines, field, lastBody, LISTS, openList, readsSent, refusalsLand } from './clinical-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const FORM = 'app-consultation-form';

const TEXT = {
  title: { fr: 'Consultation', en: 'Consultation' },
  draft: { fr: 'Brouillon', en: 'Draft' },
  created: { fr: 'Consultation créée avec succès.', en: 'Consultation created.' },
  updated: { fr: 'Consultation mise à jour avec succès.', en: 'Consultation updated.' },
  hint: {
    fr: 'Motif, diagnostic et plan de traitement requis pour terminer.',
    en: 'Chief complaint, diagnosis and treatment plan are required to complete.',
  },
  locked: {
    fr: 'Cette consultation est validée et ne peut plus être modifiée.',
    en: 'This consultation is finalized and can no longer be edited.',
  },
  back: { fr: 'Retour', en: 'Back' },
  doctor: { fr: 'Médecin', en: 'Doctor' },
  date: { fr: '15/01/2025', en: '1/15/2025' },
} as const;

function dialog(page: Page): Locator {
  return page.locator(FORM);
}

function textArea(page: Page, name: 'chief-complaint' | 'diagnosis' | 'treatment-plan'): Locator {
  return dialog(page).locator(`.${name} textarea`);
}

/** Opens the first row of the list as it stands. */
async function openFirstRow(page: Page): Promise<void> {
  await page.locator(`${LISTS.consultations} button.open`).first().click();
  await dialog(page).locator('app-patient-picker').waitFor();
}

describe('writing a consultation', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`00:30 in Paris goes as the previous day in UTC, one POST then PUT, and the hint until the texts are there (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'consultations', '', { lang, timeZone: 'Europe/Paris' }), async (client) => {
        const page = client.page;
        await page.click(`${LISTS.consultations} button.new`);
        // A doctor writes in his own name: no choice, no doctor list.
        const doctor = field(dialog(page), TEXT.doctor[lang]).locator('input');
        assert.equal(await doctor.inputValue(), 'Mamadou Ndiaye');
        assert.ok(await doctor.isDisabled());

        await pickPatient(page, dialog(page), 'awa', /Awa Diop/);
        await dialog(page).locator('.date input').fill(TEXT.date[lang]);
        await dialog(page).locator('.time input').fill('00:30');
        await textArea(page, 'chief-complaint').fill('Toux sèche');
        const created = page.waitForResponse((r) => r.url() === `${API_BASE}/consultations/` && r.request().method() === 'POST');
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        const response = await created;
        assert.equal(response.status(), 201);
        const sent = response.request().postDataJSON() as Record<string, unknown>;
        assert.deepEqual(
          { ...sent, patient: typeof sent.patient },
          {
            patient: 'number',
            doctor: 1,
            appointment: null,
            date: '2025-01-14T23:30:00.000Z',
            is_follow_up: false,
            chief_complaint: 'Toux sèche',
            diagnosis: '',
            treatment_plan: '',
          },
        );
        const { id } = (await response.json()) as { id: number };
        assert.equal(await notice(page), TEXT.created[lang]);

        // Still open, now the edit of the created consultation, read back from the server.
        await dialog(page).locator('h2 app-status-chip', { hasText: TEXT.draft[lang] }).waitFor();
        assert.match(await shownText(dialog(page).locator('h2')), new RegExp(`^${TEXT.title[lang]}`));
        assert.equal(await dialog(page).locator('.date input').inputValue(), TEXT.date[lang]);
        assert.equal(await dialog(page).locator('.time input').inputValue(), '00:30');
        assert.ok(readsSent(client, 'consultations').includes(`/consultations/${id}/`));

        const complete = dialog(page).locator('button.mark-completed');
        assert.ok(await complete.isDisabled());
        assert.equal(await shownText(dialog(page).locator('.complete-hint')), TEXT.hint[lang]);
        await textArea(page, 'diagnosis').fill(' ');
        assert.ok(await complete.isDisabled());
        // Blanks count as text.
        await textArea(page, 'treatment-plan').fill(' ');
        assert.ok(await complete.isEnabled());
        assert.equal(await dialog(page).locator('.complete-hint').count(), 0);

        const listRead = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/consultations/?page=1`));
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        await dialog(page).waitFor({ state: 'detached' });
        await noticeShown(page, TEXT.updated[lang]);
        await listRead;
        assert.deepEqual(changesSent(client, 'consultations'), ['POST /consultations/', `PUT /consultations/${id}/`]);
        assert.deepEqual(lastBody(client, 'PUT', `/consultations/${id}/`).date, '2025-01-14T23:30:00.000Z');
        assert.ok(!client.requests.some((r) => r.url().startsWith(`${API_BASE}/doctors/`)));
      });
    });
  }

  it('the rules speak before anything is sent', async () => {
    await closing(openList(browser, 'doctor', 'consultations', '', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click(`${LISTS.consultations} button.new`);
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      await page.click(`${FORM} h2`);
      assert.deepEqual(await errorLines(dialog(page)), ['Patient is required', 'Date is required', 'Time is required']);
      // Nothing created: closing gives false, the list is not read again.
      const reads = readsSent(client, 'consultations').length;
      await dialog(page).locator('button.cancel').click();
      await dialog(page).waitFor({ state: 'detached' });
      assert.equal(readsSent(client, 'consultations').length, reads);
      assert.deepEqual(changesSent(client, 'consultations'), []);
    });
  });
});

describe('the workflow', () => {
  it('unsaved text is saved before the status; the finalize question answered no, then yes, locks the form', async () => {
    await closing(openList(browser, 'doctor', 'consultations', '?search=awa%20diop&status=draft', { lang: 'en' }), async (client) => {
      const page = client.page;
      await openFirstRow(page);
      const complete = dialog(page).locator('button.mark-completed');
      assert.ok(await complete.isDisabled());
      await textArea(page, 'treatment-plan').fill('Amlodipine 5 mg ; contrôle dans un mois.');
      const id = Number(new URL(client.requests.filter((r) => /\/consultations\/\d+\/$/.test(r.url())).at(-1)!.url()).pathname.split('/').at(-2));

      await complete.click();
      await dialog(page).locator('h2 app-status-chip', { hasText: 'Completed' }).waitFor();
      assert.deepEqual(changesSent(client, 'consultations'), [`PUT /consultations/${id}/`, `PATCH /consultations/${id}/`]);
      assert.deepEqual(lastBody(client, 'PATCH', `/consultations/${id}/`), { status: 'completed' });
      assert.equal(await textArea(page, 'treatment-plan').inputValue(), 'Amlodipine 5 mg ; contrôle dans un mois.');
      assert.equal(await unreadNotices(page), 0, 'no notice for the save before a status change');

      const finalize = dialog(page).locator('button.finalize');
      await finalize.click();
      await answer(page, false);
      assert.equal(changesSent(client, 'consultations').length, 2, 'no sends nothing');

      await finalize.click();
      await answer(page, true);
      await dialog(page).locator('app-locked-banner', { hasText: TEXT.locked.en }).waitFor();
      assert.deepEqual(lastBody(client, 'PATCH', `/consultations/${id}/`), { status: 'validated' });
      assert.equal(changesSent(client, 'consultations').length, 3, 'nothing changed since the last save: no PUT');
      for (const input of await dialog(page).locator('input, textarea').all()) {
        assert.ok(await input.isDisabled());
      }
      assert.equal(await dialog(page).locator(SUBMIT_BUTTON).count(), 0);
      assert.equal(await dialog(page).locator('.workflow button').count(), 0);
      assert.equal(await shownText(dialog(page).locator('button.back')), 'Back');

      // Closing by Escape after a change reloads the list, from which the finalized draft is gone.
      const listRead = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/consultations/?page=1`));
      await page.keyboard.press('Escape');
      await dialog(page).waitFor({ state: 'detached' });
      await listRead;
      await page.locator(`${LISTS.consultations} app-list-empty-state`).waitFor();
    });
  });
});

describe('who the doctor is', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a colleague's finalized consultation opens read-only under the colleague's name (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'consultations', '?search=awa%20diop&status=validated', { lang }), async (client) => {
        const page = client.page;
        const row = page.locator(`${LISTS.consultations} tr`, { hasText: 'Marième Diouf' });
        await row.locator('button.open').click();
        assert.equal(await shownText(dialog(page).locator('app-locked-banner span')), TEXT.locked[lang]);
        assert.equal(await field(dialog(page), TEXT.doctor[lang]).locator('input').inputValue(), 'Dr Marième Diouf');
        assert.ok(await dialog(page).locator('app-patient-picker input').isDisabled());
        assert.ok(await dialog(page).locator('.chief-complaint textarea').isDisabled());
        assert.equal(await shownText(dialog(page).locator('button.back')), TEXT.back[lang]);
        assert.equal(await dialog(page).locator(`${SUBMIT_BUTTON}, button.cancel`).count(), 0);
      });
    });
  }

  it('an administrator who is also a doctor chooses among every doctor, the inactive one too', async () => {
    await closing(openList(browser, 'admindoc', 'consultations', '', { lang: 'en' }), async (client) => {
      const page = client.page;
      const doctors = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/doctors/`));
      await page.click(`${LISTS.consultations} button.new`);
      assert.equal(new URL((await doctors).url()).search, '?page_size=100');
      await openSelect(page, dialog(page).locator('app-clinical-doctor-field mat-select'));
      const offered = (await page.locator('.cdk-overlay-pane mat-option').allTextContents()).map((text) => text.trim());
      const all = await api<{ results: { user: { first_name: string; last_name: string } }[] }>('admindoc', 'GET', '/doctors/?page_size=100');
      assert.deepEqual(offered, all.results.map((doctor) => `${doctor.user.first_name} ${doctor.user.last_name}`.trim()));
      assert.ok(offered.includes('Astou Kébé'), 'the inactive doctor is offered');
    });
  });
});

describe('refusals', () => {
  it('land under the patient, doctor, date and the texts; any other in the alert line', async () => {
    await closing(openList(browser, 'admin', 'consultations', '', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click(`${LISTS.consultations} button.new`);
      await pickPatient(page, dialog(page), 'awa', /Awa Diop/);
      await clickPastSuggestions(page, page.locator(`${FORM} app-clinical-doctor-field mat-select`));
      await page.locator('mat-option', { hasText: 'Mamadou Ndiaye' }).click();
      await dialog(page).locator('.date input').fill('1/15/2025');
      await dialog(page).locator('.time input').fill('10:00');

      await refusalsLand(page, dialog(page), { url: `${API_BASE}/consultations/`, method: 'POST' }, {
        under: {
          patient: '.patient',
          doctor: 'app-clinical-doctor-field',
          date: '.date',
          chief_complaint: '.chief-complaint',
          diagnosis: '.diagnosis',
          treatment_plan: '.treatment-plan',
        },
        inAlert: ['time', 'is_follow_up', null],
      });
    });
  });
});
