/**
 * The bed board and the admission form against the stand-in: what each role
 * sees and may do, the counters under the department filter, the exact body
 * of an admission made now and of a planned one, and a bed taken meanwhile,
 * refused under the bed field.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { closing } from '../support/client';
import { api } from '../support/session';
import { type BoardBed, board, bodySent, openWard, patientWithoutStay, patientsWithoutStay, pick, refused } from './ward-helpers';
import { noticeShown, pickPatient } from '../support/page';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const BOARD = 'app-ward-board';
const FORM = 'app-admission-form';

function countOf(beds: BoardBed[], status: BoardBed['status']): number {
  return beds.filter((bed) => bed.status === status).length;
}

async function counters(page: Page): Promise<number[]> {
  const values = await page.locator(`${BOARD} .counters app-kpi-card .value`).allTextContents();
  return values.map((value) => Number(value.trim()));
}

describe('the board by role', () => {
  const cases = [
    { user: 'secretary', lang: 'fr', label: 'Libre', links: false, admit: false, clean: false, service: false },
    { user: 'nurse', lang: 'en', label: 'Free', links: true, admit: false, clean: true, service: false },
    { user: 'admin', lang: 'fr', label: 'Libre', links: true, admit: false, clean: true, service: true },
    { user: 'doctor', lang: 'en', label: 'Free', links: true, admit: true, clean: false, service: false },
    { user: 'intern', lang: 'fr', label: 'Libre', links: true, admit: false, clean: false, service: false },
  ] as const;

  for (const { user, lang, label, links, admit, clean, service } of cases) {
    it(`${user} (${lang}): counters, rooms, patients${links ? ' as links' : ' as text'}, and only the actions of the role`, async () => {
      const beds = await board();
      await closing(openWard(browser, user, '/hospitalization', lang), async (client) => {
        const page = client.page;
        await page.locator(`${BOARD} .room`).first().waitFor();
        assert.deepEqual(await counters(page), [countOf(beds, 'free'), countOf(beds, 'occupied'), countOf(beds, 'cleaning'), countOf(beds, 'out_of_service')]);
        assert.equal((await page.locator(`${BOARD} .counters .label`).first().textContent())?.trim(), label);

        const occupied = beds.filter((bed) => bed.current_stay !== null);
        assert.equal(await page.locator(`${BOARD} a.patient`).count(), links ? occupied.length : 0);
        assert.equal(await page.locator(`${BOARD} span.patient`).count(), links ? 0 : occupied.length);
        assert.equal(await page.locator(`${BOARD} button.new-admission`).count(), admit ? 1 : 0);
        assert.equal(await page.locator(`${BOARD} button.clean`).count(), clean ? countOf(beds, 'cleaning') : 0);
        assert.equal(await page.locator(`${BOARD} button.out-of-service`).count(), service ? countOf(beds, 'free') + countOf(beds, 'cleaning') : 0);
        assert.equal(await page.locator(`${BOARD} button.back-in-service`).count(), service ? countOf(beds, 'out_of_service') : 0);
        // An occupied bed offers nothing to anyone.
        assert.equal(await page.locator(`${BOARD} .bed.tone-info .bed-actions`).count(), 0);
      });
    });
  }

  it('the department filter narrows counters and rooms, and offers only departments with beds', async () => {
    const beds = await board();
    const pediatrics = beds.filter((bed) => bed.department_name === 'Pédiatrie');
    await closing(openWard(browser, 'nurse', '/hospitalization', 'fr'), async (client) => {
      const page = client.page;
      await page.locator(`${BOARD} .room`).first().waitFor();
      await page.click(`${BOARD} .department-filter mat-select`);
      await page.locator('.cdk-overlay-pane mat-option').first().waitFor();
      const options = (await page.locator('.cdk-overlay-pane mat-option').allTextContents()).map((text) => text.trim());
      const names = [...new Set(beds.map((bed) => bed.department_name))];
      assert.deepEqual(options, ['Tous', ...names]);
      await page.locator('.cdk-overlay-pane mat-option', { hasText: 'Pédiatrie' }).click();
      await page.locator(`${BOARD} section.ward`).nth(1).waitFor({ state: 'detached' });
      assert.deepEqual(await page.locator(`${BOARD} section.ward h2`).allTextContents(), ['Pédiatrie']);
      assert.deepEqual(await counters(page), [
        countOf(pediatrics, 'free'),
        countOf(pediatrics, 'occupied'),
        countOf(pediatrics, 'cleaning'),
        countOf(pediatrics, 'out_of_service'),
      ]);
    });
  });

  it('marking a bed clean frees it and says so; a refused action shows the server\u2019s message above the board', async () => {
    const cleaning = (await board()).find((bed) => bed.status === 'cleaning')!;
    await closing(openWard(browser, 'nurse', '/hospitalization', 'en'), async (client) => {
      const page = client.page;
      const bed = page.locator(`${BOARD} .bed[data-bed="${cleaning.id}"]`);
      // Someone else cleaned it meanwhile: the server refuses the second time.
      await api('admin', 'POST', `/hospitalization/beds/${cleaning.id}/clean/`, {});
      const refusal = await refused('nurse', 'POST', `/hospitalization/beds/${cleaning.id}/clean/`, {}, 'en');
      assert.equal(refusal.status, 400);
      await bed.locator('button.clean').click();
      await page.locator(`${BOARD} .page-error`, { hasText: refusal.body.message }).waitFor();

      const other = (await board()).find((one) => one.status === 'cleaning')!;
      await page.locator(`${BOARD} .bed[data-bed="${other.id}"] button.clean`).click();
      await noticeShown(page, 'Bed is free.');
      await page.locator(`${BOARD} .bed[data-bed="${other.id}"].tone-success`).waitFor();
    });
  });
});

describe('admitting', () => {
  it('now: sends the bed and no date, then opens the new stay (fr)', async () => {
    const patient = await patientWithoutStay();
    const free = (await board()).find((bed) => bed.status === 'free' && bed.department_name === 'Cardiologie')!;
    await closing(openWard(browser, 'doctor', '/hospitalization', 'fr'), async (client) => {
      const page = client.page;
      await page.click(`${BOARD} button.new-admission`);
      const form = page.locator(FORM);
      await pickPatient(page, form, patient.last_name, `(${patient.patient_number})`);
      await pick(page, form.locator('.department mat-select'), 'Cardiologie');
      await form.locator('.reason textarea').fill('Surveillance après malaise');
      await pick(page, form.locator('.bed mat-select'), `${free.room_number} — ${free.label} ·`);
      await form.locator('app-submit-button button').click();
      await page.waitForURL(/\/hospitalization\/stays\/\d+$/);
      await noticeShown(page, 'Patient admis.');
      assert.deepEqual(bodySent(client, 'POST', '/hospitalization/admissions/'), {
        patient: patient.id,
        department: free.department,
        reason: 'Surveillance après malaise',
        planned_for: null,
        bed: free.id,
      });
      await page.locator('app-stay-detail .location dd', { hasText: `${free.room_number} — ${free.label}` }).waitFor();
    });
  });

  it('planned: sends no bed and the date typed; a new department clears the chosen bed (en)', async () => {
    const patient = await patientWithoutStay();
    const beds = await board();
    const free = beds.find((bed) => bed.status === 'free' && bed.department_name === 'Cardiologie')!;
    await closing(openWard(browser, 'doctor', '/hospitalization', 'en'), async (client) => {
      const page = client.page;
      await page.click(`${BOARD} button.new-admission`);
      const form = page.locator(FORM);
      await pickPatient(page, form, patient.last_name, `(${patient.patient_number})`);
      await pick(page, form.locator('.department mat-select'), 'Cardiologie');
      await pick(page, form.locator('.bed mat-select'), `${free.room_number} — ${free.label} ·`);
      await pick(page, form.locator('.department mat-select'), 'Pédiatrie');
      assert.equal((await form.locator('.bed mat-select').textContent())?.trim(), '');

      await form.locator('.reason textarea').fill('Planned tonsillectomy');
      await form.locator('mat-button-toggle.plan-later button').click();
      await form.locator('.planned-for input').fill('5/20/2031');
      assert.equal((await form.locator('app-submit-button').textContent())?.trim(), 'Plan');
      await form.locator('app-submit-button button').click();
      await page.waitForURL(/\/hospitalization\/stays\/\d+$/);
      await noticeShown(page, 'Stay planned.');
      assert.deepEqual(bodySent(client, 'POST', '/hospitalization/admissions/'), {
        patient: patient.id,
        department: beds.find((bed) => bed.department_name === 'Pédiatrie')!.department,
        reason: 'Planned tonsillectomy',
        planned_for: '2031-05-20',
        bed: null,
      });
    });
  });

  it('nothing is sent while a rule fails; a bed taken meanwhile is refused under the bed field', async () => {
    const [first, second] = await patientsWithoutStay();
    const free = (await board()).find((bed) => bed.status === 'free' && bed.department_name === 'Cardiologie')!;
    await closing(openWard(browser, 'doctor', '/hospitalization', 'en'), async (client) => {
      const page = client.page;
      await page.click(`${BOARD} button.new-admission`);
      const form = page.locator(FORM);
      await form.locator('app-submit-button button').click();
      // The errors are drawn at the next rendering, which may come after the click returns.
      await form.locator('mat-error', { hasText: 'Select a free bed' }).waitFor();
      const errors = (await form.locator('mat-error').allTextContents()).map((text) => text.trim()).filter(Boolean);
      assert.deepEqual(errors, ['Patient is required', 'Department is required', 'Reason is required', 'Select a free bed']);

      await pickPatient(page, form, first.last_name, `(${first.patient_number})`);
      await pick(page, form.locator('.department mat-select'), 'Cardiologie');
      await form.locator('.reason textarea').fill('Bilan');
      await pick(page, form.locator('.bed mat-select'), `${free.room_number} — ${free.label} ·`);

      // Another admission fills that bed before this one is sent.
      const taken = await api<{ id: number }>('doctor', 'POST', '/hospitalization/admissions/', {
        patient: second.id,
        department: free.department,
        reason: 'Urgence',
        planned_for: null,
        bed: free.id,
      });
      assert.ok(taken.id > 0);
      await form.locator('app-submit-button button').click();
      const refusal = await refused('doctor', 'POST', '/hospitalization/admissions/', { patient: first.id, department: free.department, reason: 'Bilan', planned_for: null, bed: free.id }, 'en');
      assert.equal(refusal.body.field, 'bed');
      await form.locator('.bed mat-error', { hasText: refusal.body.message }).waitFor();
      assert.equal(await page.locator(FORM).count(), 1);
    });
  });
});
