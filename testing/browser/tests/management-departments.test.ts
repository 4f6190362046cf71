/**
 * The departments page against the stand-in: row actions by status, the
 * chip's tones, the filter kept in the page, the form's limits, an archived
 * department's read-only notice and the action error that stays.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { bodiesTo, callsTo } from '../support/api-calls';
import { type Client } from '../support/client';
import { type ListPageHarness, RecordDialogHarness, withListPage } from '../support/harnesses';
import { notice } from '../support/page';
import { type OpenAsOptions, api } from '../support/session';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

/** The departments page as the administrator sees it, once its first page is on screen. */
function onDepartments(options: OpenAsOptions, body: (list: ListPageHarness, client: Client) => Promise<void>): Promise<void> {
  return withListPage(browser, { username: 'admin', address: '/departments', host: 'app-department-list' }, options, body);
}

interface DepartmentRow {
  id: number;
  name: string;
  code: string;
  status: string;
}

async function departmentByCode(code: string): Promise<DepartmentRow> {
  const page = await api<{ results: DepartmentRow[] }>('admin', 'GET', `/departments/?search=${code}&page_size=100`);
  const found = page.results.find((department) => department.code === code);
  assert.ok(found, `department ${code}`);
  return found;
}

describe('the list', () => {
  it('offers the actions of each status, colours an inactive chip amber, and keeps the filter out of the address (fr)', async () => {
    await api('admin', 'POST', '/departments/', { name: '<b>Urgences</b>', code: 'URG', department_type: 'medical', description: '' });
    await onDepartments({}, async (list, client) => {
      assert.deepEqual(await list.actions(list.row('Cardiologie')), ['edit', 'deactivate', 'archive']);
      assert.deepEqual(await list.actions(list.row('Radiologie')), ['edit', 'activate', 'archive']);
      assert.deepEqual(await list.actions(list.row('Maternité')), ['edit:disabled', 'restore']);
      assert.equal(await list.row('Radiologie').locator('app-status-chip span').getAttribute('class'), 'status-chip-warning');
      assert.equal((await list.row('Radiologie').locator('app-status-chip').textContent())?.trim(), 'Inactif');
      // Markup in a name is shown as text.
      assert.equal(await list.row('<b>Urgences</b>').count(), 1);
      assert.equal(await list.root.locator('td.name b').count(), 0);

      await list.rowAction('Maternité', 'restore');
      assert.equal(await notice(list.page), 'Département restauré avec succès.');
      await list.settled();
      await list.page.waitForFunction(() => !document.querySelector('app-department-list button.restore'));
      assert.deepEqual(await list.actions(list.row('Maternité')), ['edit', 'deactivate', 'archive']);

      await list.filter('.status-filter', 'Inactif');
      await list.settled();
      assert.equal(client.path(), '/departments');
      assert.equal(callsTo(client, '/departments/').at(-1), 'GET /departments/?page=1&status=inactive');
    });
  });

  it('a card shows the shared tone, an archived one muted (en, handset)', async () => {
    await onDepartments({ lang: 'en', viewport: { width: 390, height: 844 } }, async (list) => {
      const card = (title: string) => list.card(title).locator('article');
      assert.match((await card('Radiologie').getAttribute('class')) ?? '', /tone-neutral/);
      assert.match((await card('Cardiologie').getAttribute('class')) ?? '', /tone-success/);
      assert.match((await card('Maternité').getAttribute('class')) ?? '', /muted/);
      assert.doesNotMatch((await card('Radiologie').getAttribute('class')) ?? '', /muted/);
    });
  });

  it('a failed action stays above the list until the next action starts (en)', async () => {
    await onDepartments({ lang: 'en' }, async (list) => {
      // Archived behind the page's back: the row still offers to deactivate it.
      const cardiology = await departmentByCode('CARD');
      await api('admin', 'POST', `/departments/${cardiology.id}/archive/`, {});
      await list.rowAction('Cardiologie', 'deactivate');
      await list.actionError.waitFor();
      // The server's own reason, as it words it.
      assert.equal((await list.actionError.textContent())?.trim(), 'This department is archived and read-only. Restore it before editing.');
      assert.equal(await list.row('Cardiologie').locator('button.deactivate').isEnabled(), true);

      await list.rowAction('Pédiatrie', 'archive');
      await list.actionError.waitFor({ state: 'detached' });
      assert.equal(await notice(list.page), 'Department archived.');
    });
  });
});

describe('the form', () => {
  it('refuses 151 characters of name and 31 of code, saves 150 and 30 (en)', async () => {
    await onDepartments({ lang: 'en' }, async (list, client) => {
      await list.page.click('button.new');
      const dialog = new RecordDialogHarness(list.page, 'app-department-form');
      await dialog.fill('Department name', 'N'.repeat(151));
      await dialog.fill('Code', 'C'.repeat(31));
      await dialog.save();
      await dialog.errorShown('Name too long (150 characters maximum)');
      await dialog.errorShown('Code too long (30 characters maximum)');
      assert.deepEqual(bodiesTo(client, 'POST', '/departments/'), []);

      await dialog.fill('Department name', 'N'.repeat(150));
      await dialog.fill('Code', 'C'.repeat(30));
      await dialog.fill('Description', 'Ouverte la nuit');
      await dialog.save();
      assert.equal(await notice(list.page), 'Department saved.');
      await dialog.closed();
      assert.deepEqual(bodiesTo(client, 'POST', '/departments/'), [
        { name: 'N'.repeat(150), code: 'C'.repeat(30), department_type: 'medical', description: 'Ouverte la nuit' },
      ]);
    });
  });

  it('a department archived meanwhile opens read-only, with no form and no Save (fr)', async () => {
    await onDepartments({}, async (list) => {
      const pediatrics = await departmentByCode('PED');
      await api('admin', 'POST', `/departments/${pediatrics.id}/archive/`, {});
      await list.rowAction('Pédiatrie', 'edit');
      const dialog = new RecordDialogHarness(list.page, 'app-department-form');
      await dialog.root.locator('.archived').waitFor();
      assert.equal(
        (await dialog.root.locator('.archived').textContent())?.trim(),
        'Ce département est archivé et en lecture seule. Restaurez-le avant de le modifier.',
      );
      assert.equal(await dialog.root.locator('input').count(), 0);
      assert.equal(await dialog.saveButton.count(), 0);
    });
  });
});
