/**
 * The patient picker of the forms that concern one patient (a new
 * appointment, consultation or laboratory order), in French and English:
 * Save on the empty form puts the caret in the picker with its list of
 * patients closed, every error in sight; typing, then Down, open the list
 * under the field, as wide as it.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing } from '../support/client';
import { ListPageHarness } from '../support/harnesses';
import { atRest } from '../support/page';
import { type Lang, openAs } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

const WINDOW = { width: 1280, height: 800 };
const PATIENT_REQUIRED = { fr: 'Patient requis', en: 'Patient is required' };

const FORMS = [
  { address: '/appointments', user: 'secretary', list: 'app-appointment-list', form: 'app-appointment-form' },
  { address: '/consultations', user: 'doctor', list: 'app-consultation-list', form: 'app-consultation-form' },
  { address: '/laboratory', user: 'doctor', list: 'app-lab-order-list', form: 'app-lab-order-form' },
];

const LIST = '.mat-mdc-autocomplete-panel.mat-mdc-autocomplete-visible';

/** The list's box against the field's outline it hangs from, rounded to the pixel. */
function listAgainstField(page: Page, form: string): Promise<{ field: number[]; list: number[] }> {
  return page.evaluate(
    ({ form, list }) => {
      const field = document.querySelector(`${form} app-patient-picker .mat-mdc-text-field-wrapper`)!.getBoundingClientRect();
      const shown = document.querySelector(list)!.getBoundingClientRect();
      return {
        field: [field.left, field.bottom, field.width].map(Math.round),
        list: [shown.left, shown.top, shown.width].map(Math.round),
      };
    },
    { form, list: LIST },
  );
}

/**
 * The error lines inside the dialog's visible part that something else
 * covers: what the page shows at a line's middle is not the line.
 */
function coveredErrors(page: Page, form: string): Promise<string[]> {
  return page.evaluate((form) => {
    const view = document.querySelector(`${form} mat-dialog-content`)!.getBoundingClientRect();
    return Array.from(document.querySelectorAll(`${form} mat-error`))
      .filter((error) => {
        const line = error.getBoundingClientRect();
        const [x, y] = [line.left + Math.min(line.width / 2, 40), line.top + line.height / 2];
        if (!error.textContent?.trim() || y < view.top || y > view.bottom) return false;
        return !error.contains(document.elementFromPoint(x, y));
      })
      .map((error) => error.textContent!.trim());
  }, form);
}

describe('Save on the empty form', () => {
  for (const { address, user, list, form } of FORMS) {
    for (const lang of ['fr', 'en'] as Lang[]) {
      it(`${form}: the caret in the picker, its list closed until typing or Down opens it under the field (${lang})`, async () => {
        await closing(openAs(browser, user, address, { lang, viewport: WINDOW }), async (client) => {
          const { page } = client;
          await new ListPageHarness(page, list).settled();
          // The first ten patients are in before Save: a list that opened would show them.
          const patients = page.waitForResponse((response) => response.url().startsWith(`${API_BASE}/patients/?`));
          await page.locator(`${list} button.new`).click();
          await patients;
          const dialog = page.locator(form);
          await atRest(page, `${form} mat-form-field`);

          await dialog.locator(SUBMIT_BUTTON).click();
          await page.waitForFunction((input) => document.activeElement === document.querySelector(input), `${form} app-patient-picker input`);
          await atRest(page, `${form} mat-form-field, ${form} mat-error, .cdk-overlay-pane`);
          assert.equal(await page.locator(LIST).count(), 0, 'no list over the form');
          assert.equal((await dialog.locator('app-patient-picker mat-error').textContent())?.trim(), PATIENT_REQUIRED[lang]);
          assert.deepEqual(await coveredErrors(page, form), []);

          await page.keyboard.type('a');
          await page.locator(`${LIST} mat-option`).first().waitFor();
          await atRest(page, `${form} app-patient-picker, ${LIST}`);
          const typed = await listAgainstField(page, form);
          assert.deepEqual(typed.list, typed.field, 'under the field, as wide as it');

          await page.keyboard.press('Escape');
          await page.locator(LIST).waitFor({ state: 'detached' });
          await page.keyboard.press('ArrowDown');
          await page.locator(`${LIST} mat-option`).first().waitFor();
          await atRest(page, `${form} app-patient-picker, ${LIST}`);
          const opened = await listAgainstField(page, form);
          assert.deepEqual(opened.list, opened.field, 'Down: under the field, as wide as it');
        });
      });
    }
  }
});
