/**
 * The prescription dialog against the stand-in: the consultations offered
 * for the chosen patient and cleared by typing, the medication lines and
 * their rules, finalizing (after saving what was typed) and cancelling
 * (status only), the locked banners, where refusals show.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { choose, notice, openSelect, pickPatient, selectOptions, selectOptionsExpectingNone, shownText } from '../support/page';
import { type Lang, api } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { answer, changesSent, errorLines, findOne, lastBody, LISTS, openList, readsSent, refusalsLand } from './clinical-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const LIST = LISTS.prescriptions;
const FORM = 'app-prescription-form';
const ZONE = 'Africa/Dakar';

const TEXT = {
  noComplaint: { fr: 'Sans motif renseigné', en: 'No chief complaint recorded' },
  lockedCancelled: {
    fr: 'Cette prescription est annulée et ne peut plus être modifiée.',
    en: 'This prescription is cancelled and can no longer be edited.',
  },
  lockedFinalized: {
    fr: 'Cette prescription est validée et ne peut plus être modifiée.',
    en: 'This prescription is finalized and can no longer be edited.',
  },
  back: { fr: 'Retour', en: 'Back' },
  cancelled: { fr: 'Annulée', en: 'Cancelled' },
  finalized: { fr: 'Validée', en: 'Finalized' },
  pdf: { fr: 'Télécharger le PDF', en: 'Download PDF' },
} as const;

interface Item {
  id?: number;
  medication_name: string;
  dosage: string;
  frequency: string;
  duration: string;
  quantity: number;
  instructions: string;
}

interface Prescription {
  id: number;
  patient: number;
  patient_display: string;
  doctor_display: string;
  consultation: number;
  notes: string;
  status: string;
  items: Item[];
}

function dialog(page: Page): Locator {
  return page.locator(FORM);
}

function line(page: Page, index: number): Locator {
  return dialog(page).locator('fieldset.line').nth(index);
}

function consultationSelect(page: Page): Locator {
  return dialog(page).locator('.consultation mat-select');
}

/** The consultations the select offers, once it has any to open with. */
function consultationOptions(page: Page): Promise<string[]> {
  return selectOptions(page, consultationSelect(page));
}

/** What the select offers where it should offer nothing: it does not open. */
function noConsultationOptions(page: Page): Promise<string[]> {
  return selectOptionsExpectingNone(page, consultationSelect(page));
}

async function fillLine(page: Page, index: number, values: Partial<Record<'medication' | 'dosage' | 'frequency' | 'duration' | 'quantity', string>>) {
  for (const [name, value] of Object.entries(values)) {
    await line(page, index).locator(`.${name} input`).fill(value);
  }
}

/** Opens the row of the list that holds `text` and waits for the form. */
async function openRow(page: Page, text: string | RegExp): Promise<void> {
  await page.locator(`${LIST} tr`, { hasText: text }).first().locator('button.open').click();
  await line(page, 0).waitFor();
}

/** A prescription seen by `username`, by patient and status. */
function seeded(username: string, patient: string, status: string, author = 'Dr Mamadou Ndiaye'): Promise<Prescription> {
  return findOne<Prescription>(
    username,
    `/prescriptions/?status=${status}&search=${encodeURIComponent(patient)}`,
    (row) => row.patient_display === patient && row.doctor_display === author,
  );
}

describe('choosing the consultation', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`offers the chosen patient's consultations, labelled in the language; typing clears patient and consultation (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'prescriptions', '', { lang, timeZone: ZONE }), async (client) => {
        const page = client.page;
        await page.click(`${LIST} button.new`);
        assert.deepEqual(await noConsultationOptions(page), []);
        assert.equal(readsSent(client, 'consultations').length, 0, 'no patient, no request');

        const offered = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/consultations/?`));
        await pickPatient(page, dialog(page), 'babacar', /Babacar Mbaye/);
        await offered;
        const patient = (await findOne<{ id: number; first_name: string }>('doctor', '/patients/?search=babacar', () => true)).id;
        assert.deepEqual(readsSent(client, 'consultations'), [`/consultations/?patient=${patient}&page_size=50`]);
        const consultations = await api<{ results: { date: string; chief_complaint: string }[] }>('doctor', 'GET', `/consultations/?patient=${patient}&page_size=50`);
        const expected = consultations.results.map(
          (c) =>
            `${new Date(c.date).toLocaleString(lang, { timeZone: ZONE })} — ${c.chief_complaint ? c.chief_complaint.slice(0, 40) : TEXT.noComplaint[lang]}`.replace(/\s+/g, ' '),
        );
        assert.deepEqual(await consultationOptions(page), expected);
        assert.ok(expected.some((label) => label.endsWith(TEXT.noComplaint[lang])));

        // The second patient's consultations are read only once their answer is in:
        // until then the select still offers nothing or the first patient's.
        const offeredAgain = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/consultations/?`));
        await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
        await offeredAgain;
        const awa = await consultationOptions(page);
        const complaint = 'Contrôle tensionnel ; céphalées matinales depuis une semaine.';
        assert.ok(awa.some((label) => label.endsWith(`— ${complaint.slice(0, 40)}`)), 'the first 40 characters, no ellipsis');
        await openSelect(page, dialog(page).locator('.consultation mat-select'));
        await page.locator('.cdk-overlay-pane mat-option').first().click();
        assert.notEqual(await shownText(dialog(page).locator('.consultation .mat-mdc-select-value')), '');

        await dialog(page).locator('app-patient-picker input').fill('awa');
        // The consultation chosen goes with the patient, and the list with it.
        await dialog(page).locator('.consultation .mat-mdc-select-value', { hasText: /\S/ }).waitFor({ state: 'detached' });
        assert.deepEqual(await noConsultationOptions(page), []);
        // Both rules fail again: nothing is sent.
        await page.click(`${FORM} ${SUBMIT_BUTTON}`);
        await page.click(`${FORM} h2`);
        const errors = await errorLines(dialog(page));
        assert.deepEqual(errors.slice(0, 2), lang === 'fr' ? ['Patient requis', 'Consultation requise'] : ['Patient is required', 'Consultation is required']);
        assert.deepEqual(changesSent(client, 'prescriptions'), []);
      });
    });
  }
});

describe('the medication lines', () => {
  it('never fewer than one; a middle line removed keeps the order; quantity rules; one POST with the lines as typed', async () => {
    await closing(openList(browser, 'doctor', 'prescriptions', '', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click(`${LIST} button.new`);
      await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
      await openSelect(page, dialog(page).locator('.consultation mat-select'));
      await page.locator('.cdk-overlay-pane mat-option').first().click();

      assert.ok(await line(page, 0).locator('button.remove-line').isDisabled());
      assert.equal(await line(page, 0).locator('.quantity input').inputValue(), '1');
      await dialog(page).locator('button.add-line').click();
      await dialog(page).locator('button.add-line').click();
      await dialog(page).locator('fieldset.line').nth(2).waitFor();
      assert.equal(await dialog(page).locator('fieldset.line').count(), 3);
      assert.ok(await line(page, 0).locator('button.remove-line').isEnabled());
      for (const [index, name] of ['Amoxicilline', 'Ibuprofène', 'Paracétamol'].entries()) {
        await fillLine(page, index, { medication: name, dosage: '1 cp', frequency: '3/j', duration: '5 j' });
      }
      await line(page, 1).locator('button.remove-line').click();
      const names = await dialog(page).locator('fieldset.line .medication input').evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value));
      assert.deepEqual(names, ['Amoxicilline', 'Paracétamol']);

      const quantity = line(page, 1).locator('.quantity input');
      for (const { typed, error } of [
        { typed: '0', error: 'Minimum quantity: 1' },
        { typed: '', error: 'Quantity is required' },
        { typed: '1.5', error: null },
      ]) {
        await quantity.fill(typed);
        await quantity.blur();
        const shown = line(page, 1).locator('.quantity mat-error');
        if (error) {
          assert.equal(await shownText(shown), error);
        } else {
          await shown.filter({ hasText: /\S/ }).waitFor({ state: 'detached' });
        }
      }
      await line(page, 0).locator('.instructions input').fill('  Au cours du repas  ');

      const created = page.waitForResponse((r) => r.url() === `${API_BASE}/prescriptions/` && r.request().method() === 'POST');
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      const response = await created;
      assert.equal(response.status(), 201);
      const sent = response.request().postDataJSON() as { items: Item[]; doctor: number; notes: string };
      assert.deepEqual(sent.items, [
        { medication_name: 'Amoxicilline', dosage: '1 cp', frequency: '3/j', duration: '5 j', quantity: 1, instructions: '  Au cours du repas  ' },
        { medication_name: 'Paracétamol', dosage: '1 cp', frequency: '3/j', duration: '5 j', quantity: 1.5, instructions: '' },
      ]);
      assert.equal(sent.doctor, 1);
      assert.equal(await notice(page), 'Prescription created.');
      // Now the edit of the created prescription: the patient and consultation are fixed, the workflow shows.
      await dialog(page).locator('button.finalize').waitFor();
      assert.ok(await dialog(page).locator('app-patient-picker input').isDisabled());
      assert.ok(await dialog(page).locator('.consultation mat-select').getAttribute('aria-disabled').then((value) => value === 'true'));
      assert.deepEqual(changesSent(client, 'prescriptions'), ['POST /prescriptions/']);
    });
  });
});

describe('the workflow', () => {
  it('finalize: no sends nothing; yes saves the unsaved line first, then locks with the PDF button', async () => {
    const stored = await seeded('doctor', 'Awa Diop', 'draft');
    await closing(openList(browser, 'doctor', 'prescriptions', '?search=awa%20diop&status=draft', { lang: 'en' }), async (client) => {
      const page = client.page;
      await openRow(page, 'Awa Diop');
      await line(page, 1).locator('.dosage input').fill('1 comprimé le matin');

      await dialog(page).locator('button.finalize').click();
      await answer(page, false);
      assert.deepEqual(changesSent(client, 'prescriptions'), []);

      await dialog(page).locator('button.finalize').click();
      await answer(page, true);
      await dialog(page).locator('app-locked-banner span', { hasText: TEXT.lockedFinalized.en }).waitFor();
      assert.deepEqual(changesSent(client, 'prescriptions'), [`PUT /prescriptions/${stored.id}/`, `PATCH /prescriptions/${stored.id}/`]);
      const put = lastBody(client, 'PUT', `/prescriptions/${stored.id}/`) as { items: Item[]; patient: number; consultation: number };
      // The lines go back without their id, otherwise as stored but for the one change.
      const expected = stored.items.map(({ id: _id, ...item }) => item);
      expected[1] = { ...expected[1]!, dosage: '1 comprimé le matin' };
      assert.deepEqual(put.items, expected);
      assert.deepEqual([put.patient, put.consultation], [stored.patient, stored.consultation]);
      assert.deepEqual(lastBody(client, 'PATCH', `/prescriptions/${stored.id}/`), { status: 'validated' });

      // Locked, the lines read as text, the saved change included.
      assert.equal(await dialog(page).locator('fieldset.line').count(), 0);
      assert.equal(await shownText(dialog(page).locator('.lines-text tr.line').nth(1).locator('.dosage')), '1 comprimé le matin');
      assert.equal(await dialog(page).locator(`button.remove-line, button.add-line, ${SUBMIT_BUTTON}, button.finalize, button.cancel-prescription`).count(), 0);
      await dialog(page).locator('.workflow button.pdf').waitFor();
    });
  });

  it('cancelling sends the status alone: unsaved notes are dropped', async () => {
    const stored = await seeded('doctor', 'Cheikh Ndiaye', 'draft');
    await closing(openList(browser, 'doctor', 'prescriptions', '?search=cheikh&status=draft', { lang: 'en' }), async (client) => {
      const page = client.page;
      await openRow(page, 'Cheikh Ndiaye');
      await dialog(page).locator('.notes textarea').fill('Jamais envoyé');
      await dialog(page).locator('button.cancel-prescription').click();
      await answer(page, false);
      assert.deepEqual(changesSent(client, 'prescriptions'), []);
      await dialog(page).locator('button.cancel-prescription').click();
      await answer(page, true);
      await dialog(page).locator('app-locked-banner span', { hasText: TEXT.lockedCancelled.en }).waitFor();
      assert.deepEqual(changesSent(client, 'prescriptions'), [`PATCH /prescriptions/${stored.id}/`]);
      assert.deepEqual(lastBody(client, 'PATCH', `/prescriptions/${stored.id}/`), { status: 'cancelled' });
      assert.equal(await dialog(page).locator('.notes textarea').inputValue(), stored.notes);
    });
  });

  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`a cancelled prescription and a finalized one open read-only under their banner (${lang})`, async () => {
      await closing(openList(browser, 'doctor', 'prescriptions', '?search=mame%20diarra', { lang }), async (client) => {
        const page = client.page;
        for (const { chip, banner } of [
          { chip: TEXT.cancelled[lang], banner: TEXT.lockedCancelled[lang] },
          { chip: TEXT.finalized[lang], banner: TEXT.lockedFinalized[lang] },
        ]) {
          await page.locator(`${LIST} tr`, { has: page.locator('app-status-chip', { hasText: chip }) }).locator('button.open').click();
          assert.equal(await shownText(dialog(page).locator('app-locked-banner span')), banner);
          assert.equal(await shownText(dialog(page).locator('button.back')), TEXT.back[lang]);
          assert.match(await shownText(dialog(page).locator('.workflow button.pdf')), new RegExp(TEXT.pdf[lang]));
          await dialog(page).locator('button.back').click();
          await dialog(page).waitFor({ state: 'detached' });
        }
      });
    });
  }
});

describe('a finalized prescription', () => {
  for (const { lang, quantities } of [
    { lang: 'fr', quantities: ['1,5', '2'] },
    { lang: 'en', quantities: ['1.5', '2'] },
  ] as const) {
    it(`shows its lines' quantities as its fields would, in the language, and cuts none of its words (${lang})`, async () => {
      await closing(openList(browser, 'doctor2', 'prescriptions', '?search=moussa%20diallo&status=validated', { lang }), async (client) => {
        const page = client.page;
        await page.locator(`${LIST} tr`, { hasText: 'Moussa Diallo' }).first().locator('button.open').click();
        await dialog(page).locator('app-locked-banner span', { hasText: TEXT.lockedFinalized[lang] }).waitFor();
        const rows = dialog(page).locator('.lines-text tr.line');
        await rows.first().waitFor();
        assert.deepEqual(await rows.locator('.quantity').allTextContents().then((texts) => texts.map((text) => text.trim())), quantities);
        // A narrow column once cut "comprimés" into "comprimé" and "s" on the next line.
        assert.deepEqual(await wordsCutAcrossLines(rows.locator('td')), []);
      });
    });
  }
});

/** The words of these cells that a line break cuts in two. */
function wordsCutAcrossLines(cells: Locator): Promise<string[]> {
  return cells.evaluateAll((elements) =>
    elements.flatMap((cell) => {
      const cut: string[] = [];
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const word of (node.textContent ?? '').matchAll(/\S+/g)) {
          const range = document.createRange();
          range.setStart(node, word.index);
          range.setEnd(node, word.index + word[0].length);
          if (new Set(Array.from(range.getClientRects(), (rect) => Math.round(rect.top))).size > 1) {
            cut.push(word[0]);
          }
        }
      }
      return cut;
    }),
  );
}

describe('refusals', () => {
  it('land under patient, doctor, consultation and notes; the lines as a whole and any other in the alert line', async () => {
    await closing(openList(browser, 'admin', 'prescriptions', '', { lang: 'en' }), async (client) => {
      const page = client.page;
      await page.click(`${LIST} button.new`);
      await pickPatient(page, dialog(page), 'awa diop', /Awa Diop/);
      await openSelect(page, dialog(page).locator('.consultation mat-select'));
      await page.locator('.cdk-overlay-pane mat-option').first().click();
      await choose(page, `${FORM} app-clinical-doctor-field mat-select`, 'Mamadou Ndiaye');
      await fillLine(page, 0, { medication: 'Paracétamol', dosage: '1 g', frequency: '3/j', duration: '5 j' });
      // A real one first: a line's text too long names the lines as a whole.
      await line(page, 0).locator('.instructions input').fill('x'.repeat(501));
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);
      await dialog(page).locator('app-form-alert [role="alert"]', { hasText: 'Line 1: at most 500 characters a field.' }).waitFor();
      await line(page, 0).locator('.instructions input').fill('');

      await refusalsLand(page, dialog(page), { url: `${API_BASE}/prescriptions/`, method: 'POST' }, {
        under: { patient: '.patient', doctor: 'app-clinical-doctor-field', consultation: '.consultation', notes: '.notes' },
        inAlert: ['items', 'status'],
      });
    });
  });
});

describe('a long prescription', () => {
  it('draws every one of its 40 lines in order, and Save finds an invalid line however far down, sending nothing', async () => {
    const consultation = await findOne<{ id: number; patient: number; doctor: number; patient_display: string }>('doctor', '/consultations/?page=1', () => true);
    const items = Array.from({ length: 40 }, (_, index) => ({
      medication_name: `Médicament ${index + 1}`,
      dosage: '1 comprimé',
      frequency: '2 fois par jour',
      duration: '10 jours',
      quantity: 1,
      instructions: '',
    }));
    const stored = await api<Prescription>('doctor', 'POST', '/prescriptions/', {
      patient: consultation.patient,
      consultation: consultation.id,
      doctor: consultation.doctor,
      notes: '',
      items,
    });
    await closing(openList(browser, 'doctor', 'prescriptions', '', { lang: 'fr' }), async (client) => {
      const page = client.page;
      // As read, its 38th line has lost its dosage: the form must find it.
      const read = await api<Prescription>('doctor', 'GET', `/prescriptions/${stored.id}/`);
      read.items[37]!.dosage = '';
      await page.route(`${API_BASE}/prescriptions/${stored.id}/`, (route) => (route.request().method() === 'GET' ? route.fulfill({ json: read }) : route.fallback()));
      const listed = await api<{ results: { id: number }[] }>('doctor', 'GET', '/prescriptions/?page=1');
      await page.locator(`${LIST} button.open`).nth(listed.results.findIndex((row) => row.id === stored.id)).click();
      await line(page, 0).waitFor();
      // Pressed as soon as the first lines show, while the rest may still be coming.
      await page.click(`${FORM} ${SUBMIT_BUTTON}`);

      assert.equal(await shownText(line(page, 37).locator('.dosage mat-error')), 'Dosage requis');
      await page.waitForFunction(() => document.activeElement?.closest('fieldset.line .dosage') !== null);
      assert.equal(
        await page.evaluate(() => Array.from(document.querySelectorAll('app-prescription-form fieldset.line')).indexOf(document.activeElement!.closest('fieldset.line')!)),
        37,
        'the caret is in the 38th line',
      );
      const names = await dialog(page).locator('fieldset.line .medication input').evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value));
      assert.deepEqual(names, items.map((item) => item.medication_name));
      assert.deepEqual(changesSent(client, 'prescriptions'), []);
    });
  });
});
