/**
 * The doctors page against the stand-in: what a secretary sees, actions by
 * status, a deactivation sent once, the creation and edit bodies, and an
 * administrator who becomes a doctor through the profile dialog without
 * signing in again.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { bodiesTo, bodiesUnder, callsTo, changesLogged } from '../support/api-calls';
import { type Client } from '../support/client';
import { ListPageHarness, RecordDialogHarness, withListPage } from '../support/harnesses';
import { notice, noticeShown, openSelect, pressTwice } from '../support/page';
import type { OpenAsOptions } from '../support/session';
import { standIn } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

const LIST = 'app-doctor-list';

let browser: Browser;
browserForFile((launched) => (browser = launched));

/** The doctors page as `username` sees it, once its first page is on screen. */
function onDoctors(username: string, options: OpenAsOptions, body: (list: ListPageHarness, client: Client) => Promise<void>): Promise<void> {
  return withListPage(browser, { username, address: '/doctors', host: LIST }, options, body);
}

/** The name of the first doctor listed with this specialty. */
async function doctorName(list: ListPageHarness, specialty: string): Promise<string> {
  const row = list.rows.filter({ hasText: specialty }).first();
  return ((await row.locator('td.name').textContent()) ?? '').trim();
}

describe('the list', () => {
  it('a secretary reads the list and filters it, without any action (fr)', async () => {
    await onDoctors('secretary', {}, async (list, client) => {
      const { page } = list;
      assert.equal(await page.locator('button.new, button.from-staff').count(), 0);
      assert.equal(await page.locator(`${LIST} .row-actions`).count(), 0);
      await list.filter('.status-filter', 'Inactifs');
      await page.waitForURL(/isActive=false/);
      await list.settled();
      assert.equal(callsTo(client, '/doctors/').at(-1), 'GET /doctors/?page=1&is_active=false');
      assert.deepEqual(
        (await page.locator(`${LIST} td app-active-chip`).allTextContents()).map((text) => text.trim()),
        ['Inactif'],
      );
    });
  });

  it('an administrator edits any doctor and deactivates only an active one, once however fast the press (en)', async () => {
    await onDoctors('admin', { lang: 'en' }, async (list, client) => {
      const { page } = list;
      const radiologist = await doctorName(list, 'Radiologie');
      const cardiologist = await doctorName(list, 'Rythmologie');
      assert.deepEqual(await list.actions(list.row(radiologist)), ['edit']);
      assert.deepEqual(await list.actions(list.row(cardiologist)), ['edit', 'deactivate']);

      // Pressed twice at once, as a fast double click lands it: one deactivation.
      await standIn.clearRequests();
      await pressTwice(list.row(cardiologist).locator('button.deactivate'));
      await page.waitForFunction(
        ({ list, name }) =>
          Array.from(document.querySelectorAll(`${list} tr.mat-mdc-row`)).some(
            (row) => row.querySelector('td.name')?.textContent?.trim() === name && !row.querySelector('button.deactivate'),
          ),
        { list: LIST, name: cardiologist },
      );
      const deletes = callsTo(client, '/doctors/').filter((call) => call.startsWith('DELETE '));
      assert.equal(deletes.length, 1);
      assert.match(deletes[0]!, /^DELETE \/doctors\/\d+\/$/);
      assert.deepEqual(await changesLogged(), [`${deletes[0]!.replace('/doctors/', '/api/v1/doctors/')} 204`]);
    });
  });
});

describe('the dialogs', () => {
  it('creates a doctor with all nine values as typed, then edits only the profile (fr)', async () => {
    await onDoctors('admin', {}, async (list, client) => {
      const { page } = list;
      await page.click('button.new');
      const dialog = new RecordDialogHarness(page, 'app-doctor-form');
      await dialog.root.locator('.username input').waitFor();
      await dialog.save();
      await dialog.errorShown('Spécialité requise');
      await dialog.errorShown('N° professionnel requis');
      assert.deepEqual(bodiesTo(client, 'POST', '/doctors/'), []);

      await dialog.fillIn({
        "Nom d'utilisateur": 'ondiaye',
        'Mot de passe': 'Baobab-2026!',
        Prénom: 'Oumar',
        Nom: 'Ndiaye',
        'E-mail': 'ondiaye@example.sn',
        Spécialité: 'Dermatologie ',
        'N° professionnel': 'ONMS-9001',
        'Téléphone (facultatif)': ' 77 100 20 30',
      });
      await dialog.save();
      assert.equal(await notice(page), 'Médecin enregistré avec succès.');
      await dialog.closed();
      assert.deepEqual(bodiesTo(client, 'POST', '/doctors/'), [
        {
          username: 'ondiaye',
          email: 'ondiaye@example.sn',
          first_name: 'Oumar',
          last_name: 'Ndiaye',
          password: 'Baobab-2026!',
          department: null,
          professional_number: 'ONMS-9001',
          specialty: 'Dermatologie ',
          phone: ' 77 100 20 30',
        },
      ]);

      await list.settled();
      await list.rowAction('Oumar Ndiaye', 'edit');
      const edit = page.locator('app-doctor-form');
      await edit.locator('.doctor-name', { hasText: 'Oumar Ndiaye' }).waitFor();
      assert.equal(await edit.locator('.username, .first-name, .email').count(), 0);
      // The empty select's floating label lies over it: the click goes to the field.
      await edit.locator('.department mat-select').click({ force: true });
      await page.locator('mat-option', { hasText: 'Cardiologie' }).click();
      await edit.locator('app-submit-button button').click();
      await noticeShown(page, 'Médecin enregistré avec succès.');
      const [put] = bodiesUnder(client, 'PUT', '/doctors/') as Record<string, unknown>[];
      assert.deepEqual(Object.keys(put).sort(), ['department', 'phone', 'professional_number', 'specialty']);
      assert.equal(typeof put['department'], 'number');
    });
  });

  it('an administrator who is not yet a doctor gives themself a profile and is a doctor at once (en)', async () => {
    await onDoctors('admin', { lang: 'en' }, async (list, client) => {
      const { page } = list;
      await page.click('button.from-staff');
      const dialog = page.locator('app-doctor-from-staff-dialog');
      await dialog.locator('.member mat-select').waitFor();
      const chosen = ((await dialog.locator('.member mat-select').textContent()) ?? '').trim();
      assert.match(chosen, / \(me\)$/);
      await openSelect(page, dialog.locator('.member mat-select'));
      const offered = (await page.locator('.cdk-overlay-pane mat-option').allTextContents()).map((text) => text.trim());
      await page.keyboard.press('Escape');
      // Nobody who is already a doctor, nor an inactive account.
      assert.equal(offered.filter((label) => /Diouf|Gaye|Kébé/.test(label)).length, 0);

      await dialog.locator('.specialty input').fill('   ');
      await dialog.locator('button.save').click();
      await dialog.locator('.field-message', { hasText: 'Specialty is required' }).waitFor();
      await dialog.locator('.field-message', { hasText: 'Professional ID is required' }).waitFor();
      assert.deepEqual(bodiesTo(client, 'POST', '/doctors/from-staff/'), []);

      await new RecordDialogHarness(page, dialog).fillIn({ Specialty: 'Santé publique ', 'Professional ID': ' ONMS-8100' });
      const refreshed = page.waitForResponse((response) => response.url().endsWith('/accounts/me/') && response.request().method() === 'GET');
      await dialog.locator('button.save').click();
      assert.equal(await notice(page), 'Doctor profile added.');
      const me = (await (await refreshed).json()) as { id: number; roles: string[]; doctor_id: number | null };
      const [sent] = bodiesTo(client, 'POST', '/doctors/from-staff/') as Record<string, unknown>[];
      assert.deepEqual(sent, { user: me.id, specialty: 'Santé publique', professional_number: 'ONMS-8100', department: null, phone: '' });
      assert.ok(me.roles.includes('doctor'));
      const stored = JSON.parse((await client.storage())['clinic_user']) as { roles: string[]; doctor_id: number | null };
      assert.ok(stored.roles.includes('doctor'));
      assert.equal(stored.doctor_id, me.doctor_id);
    });
  });

  it('an administrator who is already a doctor starts on no member, and Save asks for one (fr)', async () => {
    await onDoctors('admindoc', {}, async (list, client) => {
      const { page } = list;
      await page.click('button.from-staff');
      const dialog = page.locator('app-doctor-from-staff-dialog');
      await dialog.locator('.member mat-select').waitFor();
      assert.equal(((await dialog.locator('.member mat-select').textContent()) ?? '').trim(), '');
      await new RecordDialogHarness(page, dialog).fillIn({ Spécialité: 'Pédiatrie', 'N° professionnel': 'ONMS-1' });
      await dialog.locator('button.save').click();
      await dialog.locator('.field-message', { hasText: 'Champ invalide' }).waitFor();
      assert.deepEqual(bodiesTo(client, 'POST', '/doctors/from-staff/'), []);
    });
  });
});
