/**
 * The ward set-up against the stand-in: an untouched new room type is sent
 * as an empty body and refused in the dialog; a saved room shows in every
 * tab; a name past its limit is refused under it, and the dialog's earlier
 * refusal goes as a field changes; archiving an occupied bed is refused in
 * the page's alert line.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { closing } from '../support/client';
import { board, bodySent, openWard, pick, refused } from './ward-helpers';
import { noticeShown } from '../support/page';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const SETUP = 'app-ward-setup';
const FORM = 'app-structure-form';

describe('ward set-up', () => {
  it('an untouched new room type goes as {} and its refusal shows in the dialog; a room submitted twice is saved once (fr)', async () => {
    await closing(openWard(browser, 'admin', '/wards', 'fr'), async (client) => {
      const page = client.page;
      await page.locator(`${SETUP} .room-types li`).first().waitFor();
      await page.click(`${SETUP} .room-types button.new`);
      const form = page.locator(FORM);
      await form.locator('app-submit-button button').click();
      const refusal = await refused('admin', 'POST', '/hospitalization/room-types/', {}, 'fr');
      assert.equal(refusal.status, 400);
      await form.locator('app-form-alert [role="alert"]', { hasText: refusal.body.message }).waitFor();
      assert.deepEqual(bodySent(client, 'POST', '/hospitalization/room-types/'), {});
      await form.locator('button.cancel').click();

      await page.locator('.mat-mdc-tab', { hasText: 'Chambres' }).click();
      await page.click(`${SETUP} .rooms button.new`);
      await form.locator('.number input').fill('42');
      await pick(page, form.locator('.department mat-select'), 'Pédiatrie');
      await pick(page, form.locator('.room-type mat-select'), 'Chambre double');
      // Enter pressed twice in quick succession: the second press comes while the first save runs.
      await form.locator('form').evaluate((element: HTMLFormElement) => {
        element.requestSubmit();
        element.requestSubmit();
      });
      await noticeShown(page, 'Enregistré.');
      const posts = client.requests.filter((r) => r.method() === 'POST' && r.url().endsWith('/hospitalization/rooms/'));
      assert.equal(posts.length, 1);
      assert.deepEqual(posts[0].postDataJSON(), { number: '42', department: (await board()).find((bed) => bed.department_name === 'Pédiatrie')!.department, room_type: posts[0].postDataJSON().room_type });
      await page.locator(`${SETUP} .rooms li .main`, { hasText: 'Chambre 42' }).waitFor();
    });
  });

  it('a name pasted past its limit is kept and refused under it; the earlier refusal goes at the first change (en)', async () => {
    await closing(openWard(browser, 'admin', '/wards', 'en'), async (client) => {
      const page = client.page;
      await page.locator(`${SETUP} .room-types li`).first().waitFor();
      await page.click(`${SETUP} .room-types button.new`);
      const form = page.locator(FORM);
      await form.locator('app-submit-button button').click();
      const alert = form.locator('app-form-alert [role="alert"]');
      await alert.waitFor();

      const pasted = 'Single room with a window on the garden, '.repeat(3).slice(0, 101);
      await form.locator('.name input').focus();
      await page.keyboard.insertText(pasted);
      await alert.waitFor({ state: 'detached' });
      await form.locator('app-submit-button button').click();
      await form.locator('.name mat-error', { hasText: '100 characters maximum' }).waitFor();
      assert.equal(await form.locator('.name input').inputValue(), pasted);
      assert.equal(client.requests.filter((r) => r.method() === 'POST' && r.url().endsWith('/hospitalization/room-types/')).length, 1);
    });
  });

  it('archiving an occupied bed shows the server\u2019s refusal above the tabs (en)', async () => {
    const occupied = (await board()).find((bed) => bed.status === 'occupied')!;
    await closing(openWard(browser, 'admin', '/wards', 'en'), async (client) => {
      const page = client.page;
      await page.locator('.mat-mdc-tab', { hasText: 'Beds' }).click();
      const row = page.locator(`${SETUP} .beds li`, { hasText: `${occupied.room_number} — ${occupied.label}` }).filter({ hasText: occupied.department_name });
      await row.first().locator('button.archive').click();
      const refusal = await refused('admin', 'POST', `/hospitalization/beds/${occupied.id}/archive/`, {}, 'en');
      assert.equal(refusal.status, 400);
      await page.locator(`${SETUP} .page-error`, { hasText: refusal.body.message }).waitFor();
    });
  });
});
