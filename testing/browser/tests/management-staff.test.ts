/**
 * The staff page against the stand-in: one's own row, role labels, the
 * status filter in the address; the dialog's roles (ticking order, the
 * cash warning, the separate Save roles), a photo that fails after the
 * creation, and the password reset.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { bodiesTo, callsTo } from '../support/api-calls';
import { API_BASE, type Client, closing } from '../support/client';
import { type ListPageHarness, RecordDialogHarness, withListPage } from '../support/harnesses';
import { notice, noticeShown } from '../support/page';
import { type OpenAsOptions, api, openAs } from '../support/session';
import { browserForFile } from '../support/test-file';

const FORM = 'app-staff-form';

let browser: Browser;
browserForFile((launched) => (browser = launched));

/** The staff page as `username` sees it, once its first page is on screen. */
function onStaff(username: string, options: OpenAsOptions, body: (list: ListPageHarness, client: Client) => Promise<void>): Promise<void> {
  return withListPage(browser, { username, address: '/staff', host: 'app-staff-list' }, options, body);
}

async function accountId(username: string): Promise<number> {
  const page = await api<{ results: { id: number; username: string }[] }>('admin', 'GET', `/accounts/staff/?search=${username}&page_size=200`);
  const found = page.results.find((member) => member.username === username);
  assert.ok(found, username);
  return found.id;
}

describe('the list', () => {
  it("one's own row, an inactive member, every role's label and the filter in the address (fr)", async () => {
    await api('admin', 'POST', `/accounts/staff/${await accountId('nurse')}/deactivate/`, {});
    await onStaff('admin', {}, async (list, client) => {
      const { page } = list;
      const ownName = (await api<{ first_name: string; last_name: string }>('admin', 'GET', '/accounts/me/'));
      const ownRow = list.row(`${ownName.first_name} ${ownName.last_name}`);
      assert.deepEqual(await list.actions(ownRow), ['edit', 'deactivate:disabled']);
      await ownRow.locator('button.deactivate').locator('..').hover();
      await page.locator('.mat-mdc-tooltip', { hasText: 'Vous ne pouvez pas désactiver votre propre compte' }).waitFor();

      const nurse = (await api<{ first_name: string; last_name: string }>('admin', 'GET', `/accounts/staff/${await accountId('nurse')}/`));
      assert.deepEqual(await list.actions(list.row(`${nurse.first_name} ${nurse.last_name}`)), ['edit', 'reset-password:disabled', 'reactivate']);

      const docdesk = (await api<{ first_name: string; last_name: string }>('admin', 'GET', `/accounts/staff/${await accountId('docdesk')}/`));
      const chips = await list.row(`${docdesk.first_name} ${docdesk.last_name}`).locator('.role-chip').allTextContents();
      assert.deepEqual(chips.map((chip) => chip.trim()).sort(), ['Médecin', 'Secrétaire']);

      await list.filter('.status-filter', 'Inactifs');
      await page.waitForURL(/isActive=false/);
      await list.settled();
      assert.equal(client.path(), '/staff?isActive=false');
      assert.equal(callsTo(client, '/accounts/staff/').at(-1), 'GET /accounts/staff/?page=1&is_active=false');
    });
  });

  it('deactivating the one member left on the last page steps back to the page before (en)', async () => {
    // 23 active members, by last name: two fewer leave Oumar Thiam alone on page 2.
    for (const username of ['manager', 'admindoc']) {
      await api('admin', 'POST', `/accounts/staff/${await accountId(username)}/deactivate/`, {});
    }
    await withListPage(browser, { username: 'admin', address: '/staff?isActive=true&page=2', host: 'app-staff-list' }, { lang: 'en' }, async (list, client) => {
      assert.deepEqual(await list.column('name'), ['Oumar Thiam']);
      await list.row('Oumar Thiam').locator('button.deactivate').click();
      await client.page.waitForURL((url) => !url.search.includes('page='));
      await list.settled();
      assert.equal(client.path(), '/staff?isActive=true');
      assert.equal(await list.rows.count(), 20);
      assert.equal(await list.emptyState.count(), 0);
      assert.deepEqual(callsTo(client, '/accounts/staff/').slice(-2), [
        'GET /accounts/staff/?page=2&is_active=true',
        'GET /accounts/staff/?page=1&is_active=true',
      ]);
    });
  });

  it('a member who is not an administrator is sent away from the page', async () => {
    await closing(openAs(browser, 'secretary', '/staff'), async (client) => {
      assert.notEqual(client.path(), '/staff');
      assert.deepEqual(callsTo(client, '/accounts/staff/'), []);
    });
  });
});

describe('the dialog', () => {
  it('creates with the roles in ticking order, refuses no role, warns of cash separation (en)', async () => {
    await onStaff('admin', { lang: 'en' }, async (list, client) => {
      const { page } = list;
      await page.click('button.new');
      const form = new RecordDialogHarness(page, FORM);
      const dialog = form.root;
      await dialog.locator('.username input').waitFor();
      assert.equal(await dialog.locator('.role-secretary input').isChecked(), true);
      assert.equal(await dialog.locator('.password input').getAttribute('autocomplete'), 'new-password');

      await dialog.locator('.role-secretary input').uncheck();
      await dialog.locator('.role-error', { hasText: 'Choose at least one role.' }).waitFor();
      await form.fillIn({ Username: 'kfaye', 'First name': 'Khady', 'Last name': 'Faye', Email: 'kfaye@example.sn', Password: 'Baobab-2026!' });
      await form.save();
      await page.waitForTimeout(300);
      assert.deepEqual(bodiesTo(client, 'POST', '/accounts/staff/'), []);

      await dialog.locator('.role-clinic_admin input').check();
      assert.equal(await dialog.locator('.cash-warning').count(), 0);
      await dialog.locator('.role-accountant input').check();
      await dialog.locator('.cash-warning').waitFor();
      await form.save();
      assert.equal(await notice(page), 'Staff member saved.');
      await form.closed();
      assert.deepEqual(bodiesTo(client, 'POST', '/accounts/staff/'), [
        {
          username: 'kfaye',
          email: 'kfaye@example.sn',
          first_name: 'Khady',
          last_name: 'Faye',
          password: 'Baobab-2026!',
          roles: ['clinic_admin', 'accountant'],
        },
      ]);
      await list.settled();
      assert.equal(await list.row('Khady Faye').count(), 1);
    });
  });

  it('edits names without roles; Save roles only for a changed set; a doctor keeps the doctor role (fr)', async () => {
    await onStaff('admin', {}, async (list, client) => {
      const { page } = list;
      const id = await accountId('docdesk');
      const docdesk = await api<{ first_name: string; last_name: string; email: string }>('admin', 'GET', `/accounts/staff/${id}/`);
      await list.rowAction(`${docdesk.first_name} ${docdesk.last_name}`, 'edit');
      const dialog = page.locator(FORM);
      const rolesBlock = page.locator(`${FORM} .role-section`);
      await rolesBlock.waitFor();
      assert.equal(await dialog.locator('.username').count(), 0);
      assert.equal(await dialog.locator('.password').count(), 0);
      await rolesBlock.locator('.doctor-note').waitFor();
      assert.equal(await rolesBlock.locator('.role-secretary input').isChecked(), true);
      assert.equal(await rolesBlock.locator('mat-checkbox').count(), 6);
      const saveRoles = rolesBlock.locator('button.save-roles');
      assert.equal(await saveRoles.isEnabled(), false);

      // The button follows each change once the page has drawn it.
      await rolesBlock.locator('.role-nurse input').check();
      await rolesBlock.locator('button.save-roles:enabled').waitFor();
      await rolesBlock.locator('.role-nurse input').uncheck();
      await rolesBlock.locator('button.save-roles:disabled').waitFor();

      // Only the secretary role goes: the doctor is left with none the page gives, and that is sent.
      await rolesBlock.locator('.role-secretary input').uncheck();
      await saveRoles.click();
      assert.equal(await notice(page), 'Rôles enregistrés.');
      assert.deepEqual(bodiesTo(client, 'POST', `/accounts/staff/${id}/role/`), [{ roles: [] }]);
      await rolesBlock.locator('button.save-roles:disabled').waitFor();

      await rolesBlock.locator('.role-nurse input').check();
      await new RecordDialogHarness(page, dialog).fill('Prénom', 'Ndèye');
      await dialog.locator('app-submit-button button').click();
      await noticeShown(page, 'Membre du personnel enregistré avec succès.');
      assert.deepEqual(bodiesTo(client, 'PATCH', `/accounts/staff/${id}/`), [
        { first_name: 'Ndèye', last_name: docdesk.last_name, email: docdesk.email },
      ]);
      // The pending nurse tick was not saved.
      assert.equal(bodiesTo(client, 'POST', `/accounts/staff/${id}/role/`).length, 1);
    });
  });

  it('a photo refused after the creation leaves the new member open; Save then updates it (en)', async () => {
    await onStaff('admin', { lang: 'en' }, async (list, client) => {
      const { page } = list;
      await page.route(`${API_BASE}/accounts/staff/*/photo/`, (route) =>
        route.request().method() === 'OPTIONS' ? route.continue() : route.fulfill({ status: 500, body: '' }),
      );
      await page.click('button.new');
      const form = new RecordDialogHarness(page, FORM);
      const dialog = form.root;
      await dialog.locator('input[type="file"]').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: PNG });
      await form.fillIn({ Username: 'abarry', 'First name': 'Aliou', 'Last name': 'Barry', Email: 'abarry@example.sn', Password: 'Baobab-2026!' });
      await form.save();
      await form.formError.locator('p', { hasText: /^The photo could not be saved\./ }).waitFor();
      // Now the new member's edit dialog: title, no user name, the role section.
      assert.equal((await dialog.locator('h2').textContent())?.trim(), 'Edit staff member');
      assert.equal(await dialog.locator('.username').count(), 0);
      await page.locator(`${FORM} .role-section`).waitFor();

      await page.unroute(`${API_BASE}/accounts/staff/*/photo/`);
      await form.save();
      assert.equal(await notice(page), 'Staff member saved.');
      await form.closed();
      assert.equal(bodiesTo(client, 'POST', '/accounts/staff/').length, 1);
      const created = callsTo(client, '/accounts/staff/').filter((call) => call.startsWith('PATCH'));
      assert.equal(created.length, 1);
      assert.equal(callsTo(client, '/accounts/staff/').filter((call) => call.startsWith('POST') && call.endsWith('/photo/')).length, 2);
    });
  });

  it('resets a colleague password with confirmation (en)', async () => {
    await onStaff('admin', { lang: 'en' }, async (list, client) => {
      const { page } = list;
      const id = await accountId('secretary');
      const member = await api<{ first_name: string; last_name: string }>('admin', 'GET', `/accounts/staff/${id}/`);
      const name = `${member.first_name} ${member.last_name}`;
      await list.rowAction(name, 'reset-password');
      const dialog = page.locator('app-staff-password-dialog');
      await dialog.locator('.new-password input').waitFor();
      assert.deepEqual(await dialog.locator('input').evaluateAll((inputs) => inputs.map((input) => input.getAttribute('autocomplete'))), [
        'new-password',
        'new-password',
      ]);
      await dialog.locator('.new-password input').fill('Mangrove-2026!');
      await dialog.locator('.confirm-password input').fill('Mangrove-2027!');
      await dialog.locator('app-submit-button button').click();
      await dialog.locator('mat-error', { hasText: 'The two passwords do not match' }).waitFor();
      await dialog.locator('.confirm-password input').fill('Mangrove-2026!');
      await dialog.locator('app-submit-button button').click();
      assert.equal(
        await notice(page),
        `${name}'s password has been reset. Their sessions were signed out and they were notified by email.`,
      );
      assert.deepEqual(bodiesTo(client, 'POST', `/accounts/staff/${id}/reset-password/`), [{ new_password: 'Mangrove-2026!' }]);
    });
  });
});

/** A 1 x 1 PNG. */
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
