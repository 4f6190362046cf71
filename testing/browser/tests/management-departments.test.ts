/**
 * The departments page against the stand-in: row actions by status, the
 * chip's tones, the filter kept in the page, the form's limits, an archived
 * department's read-only notice and the action error that stays.
 */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { launchBrowser } from '../support/client';
import { choose, notice, waitForList } from '../support/page';
import { api, openAs } from '../support/session';
import { standIn } from '../support/stand-in';
import { actionsOf, bodiesTo, callsTo, rowOf } from './management-helpers';

const LIST = 'app-department-list';

let browser: Browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());
beforeEach(() => standIn.reset());

function settled(page: Page): Promise<void> {
  return waitForList(page, LIST);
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
    const client = await openAs(browser, 'admin', '/departments');
    try {
      const { page } = client;
      await settled(page);
      assert.deepEqual(await actionsOf(rowOf(page, LIST, 'Cardiologie')), ['edit', 'deactivate', 'archive']);
      assert.deepEqual(await actionsOf(rowOf(page, LIST, 'Radiologie')), ['edit', 'activate', 'archive']);
      assert.deepEqual(await actionsOf(rowOf(page, LIST, 'Maternité')), ['edit:disabled', 'restore']);
      assert.equal(await rowOf(page, LIST, 'Radiologie').locator('app-status-chip span').getAttribute('class'), 'status-chip-warning');
      assert.equal((await rowOf(page, LIST, 'Radiologie').locator('app-status-chip').textContent())?.trim(), 'Inactif');
      // Markup in a name is shown as text.
      assert.equal(await rowOf(page, LIST, '<b>Urgences</b>').count(), 1);
      assert.equal(await page.locator(`${LIST} td.name b`).count(), 0);

      await rowOf(page, LIST, 'Maternité').locator('button.restore').click();
      assert.equal(await notice(page), 'Département restauré avec succès.');
      await settled(page);
      await page.waitForFunction(() => !document.querySelector('app-department-list button.restore'));
      assert.deepEqual(await actionsOf(rowOf(page, LIST, 'Maternité')), ['edit', 'deactivate', 'archive']);

      await choose(page, '.status-filter mat-select', 'Inactif');
      await settled(page);
      assert.equal(client.path(), '/departments');
      assert.equal(callsTo(client, '/departments/').at(-1), 'GET /departments/?page=1&status=inactive');
    } finally {
      await client.close();
    }
  });

  it('a card shows the shared tone, an archived one muted (en, handset)', async () => {
    const client = await openAs(browser, 'admin', '/departments', { lang: 'en', viewport: { width: 390, height: 844 } });
    try {
      const { page } = client;
      await settled(page);
      const card = (title: string) => page.locator('app-record-card', { hasText: title }).locator('article');
      assert.match((await card('Radiologie').getAttribute('class')) ?? '', /tone-neutral/);
      assert.match((await card('Cardiologie').getAttribute('class')) ?? '', /tone-success/);
      assert.match((await card('Maternité').getAttribute('class')) ?? '', /muted/);
      assert.doesNotMatch((await card('Radiologie').getAttribute('class')) ?? '', /muted/);
    } finally {
      await client.close();
    }
  });

  it('a failed action stays above the list until the next action starts (en)', async () => {
    const client = await openAs(browser, 'admin', '/departments', { lang: 'en' });
    try {
      const { page } = client;
      await settled(page);
      // Archived behind the page's back: the row still offers to deactivate it.
      const cardiology = await departmentByCode('CARD');
      await api('admin', 'POST', `/departments/${cardiology.id}/archive/`, {});
      await rowOf(page, LIST, 'Cardiologie').locator('button.deactivate').click();
      const error = page.locator(`${LIST} .action-error`);
      await error.waitFor();
      // The server's own reason, as it words it.
      assert.equal((await error.textContent())?.trim(), 'This department is archived and read-only. Restore it before editing.');
      assert.equal(await rowOf(page, LIST, 'Cardiologie').locator('button.deactivate').isEnabled(), true);

      await rowOf(page, LIST, 'Pédiatrie').locator('button.archive').click();
      await error.waitFor({ state: 'detached' });
      assert.equal(await notice(page), 'Department archived.');
    } finally {
      await client.close();
    }
  });
});

describe('the form', () => {
  it('refuses 151 characters of name and 31 of code, saves 150 and 30 (en)', async () => {
    const client = await openAs(browser, 'admin', '/departments', { lang: 'en' });
    try {
      const { page } = client;
      await settled(page);
      await page.click('button.new');
      const dialog = page.locator('app-department-form');
      await dialog.locator('.name input').fill('N'.repeat(151));
      await dialog.locator('.code input').fill('C'.repeat(31));
      await dialog.locator('app-submit-button button').click();
      await dialog.locator('mat-error', { hasText: 'Name too long (150 characters maximum)' }).waitFor();
      await dialog.locator('mat-error', { hasText: 'Code too long (30 characters maximum)' }).waitFor();
      assert.deepEqual(bodiesTo(client, 'POST', '/departments/'), []);

      await dialog.locator('.name input').fill('N'.repeat(150));
      await dialog.locator('.code input').fill('C'.repeat(30));
      await dialog.locator('.description textarea').fill('Ouverte la nuit');
      await dialog.locator('app-submit-button button').click();
      assert.equal(await notice(page), 'Department saved.');
      await dialog.waitFor({ state: 'detached' });
      assert.deepEqual(bodiesTo(client, 'POST', '/departments/'), [
        { name: 'N'.repeat(150), code: 'C'.repeat(30), department_type: 'medical', description: 'Ouverte la nuit' },
      ]);
    } finally {
      await client.close();
    }
  });

  it('a department archived meanwhile opens read-only, with no form and no Save (fr)', async () => {
    const client = await openAs(browser, 'admin', '/departments');
    try {
      const { page } = client;
      await settled(page);
      const pediatrics = await departmentByCode('PED');
      await api('admin', 'POST', `/departments/${pediatrics.id}/archive/`, {});
      await rowOf(page, LIST, 'Pédiatrie').locator('button.edit').click();
      const dialog = page.locator('app-department-form');
      await dialog.locator('.archived').waitFor();
      assert.equal(
        (await dialog.locator('.archived').textContent())?.trim(),
        'Ce département est archivé et en lecture seule. Restaurez-le avant de le modifier.',
      );
      assert.equal(await dialog.locator('input').count(), 0);
      assert.equal(await dialog.locator('app-submit-button').count(), 0);
    } finally {
      await client.close();
    }
  });
});
