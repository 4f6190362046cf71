/**
 * The error lines under a form's fields, Save pressed on the empty form, in
 * French and English: on a 390 x 844 handset a message that wraps makes its
 * field taller rather than running over the field below, in every form
 * tried; on the program's window, where each message fits its line, the
 * fields stay where they stood.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { closing } from '../support/client';
import { ListPageHarness } from '../support/harnesses';
import { atRest } from '../support/page';
import { type Lang, openAs } from '../support/session';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

const HANDSET = { width: 390, height: 844 };
const WINDOW = { width: 1280, height: 800 };
const LANGS: Lang[] = ['fr', 'en'];

interface Form {
  address: string;
  user: string;
  list: string;
  dialog: string;
}

const PATIENT: Form = { address: '/patients', user: 'secretary', list: 'app-patient-list', dialog: 'app-patient-form' };
const DEPARTMENT: Form = { address: '/departments', user: 'admin', list: 'app-department-list', dialog: 'app-department-form' };

// First and last name side by side wrap their message in English; the others
// hold the longest messages: the medication's unit, a prescription's lines.
const FORMS: Form[] = [
  PATIENT,
  { address: '/staff', user: 'admin', list: 'app-staff-list', dialog: 'app-staff-form' },
  { address: '/doctors', user: 'admin', list: 'app-doctor-list', dialog: 'app-doctor-form' },
  DEPARTMENT,
  { address: '/pharmacy', user: 'pharmacist', list: 'app-medication-list', dialog: 'app-medication-form' },
  { address: '/prescriptions', user: 'doctor', list: 'app-prescription-list', dialog: 'app-prescription-form' },
];

/** The empty form of `form.address`'s New, opened and at rest. */
async function openEmpty(page: Page, form: Form): Promise<void> {
  await new ListPageHarness(page, form.list).settled();
  await page.locator(`${form.list} button.new`).click();
  await page.locator(`${form.dialog} ${SUBMIT_BUTTON}`).waitFor();
  await atRest(page, `${form.dialog} mat-form-field`);
}

/** Save pressed, once its messages show under the fields and nothing moves any more. */
async function saveEmpty(page: Page, form: Form): Promise<void> {
  await page.locator(`${form.dialog} ${SUBMIT_BUTTON}`).click();
  await page.locator(`${form.dialog} mat-error`).filter({ hasText: /\S/ }).first().waitFor();
  await atRest(page, `${form.dialog} mat-form-field, ${form.dialog} mat-error`);
}

/**
 * Each error line that stands over the box of another field (its outline,
 * which holds its label and its input), as "message over label". A floating
 * label sits on its outline's top edge, in the lower part of the line above
 * that Material leaves empty under a message's baseline.
 */
function errorsOverFields(page: Page, dialog: string): Promise<string[]> {
  return page.evaluate((dialog) => {
    const found: string[] = [];
    const fields = Array.from(document.querySelectorAll(`${dialog} mat-form-field`));
    for (const error of Array.from(document.querySelectorAll(`${dialog} mat-error`))) {
      const message = error.textContent?.trim();
      if (!message) continue;
      const line = error.getBoundingClientRect();
      for (const field of fields) {
        if (field.contains(error)) continue;
        const box = field.querySelector('.mat-mdc-text-field-wrapper')!.getBoundingClientRect();
        if (line.left < box.right && box.left < line.right && line.top < box.bottom && box.top < line.bottom) {
          found.push(`${message} over ${field.querySelector('mat-label')?.textContent?.trim()}`);
        }
      }
    }
    return found;
  }, dialog);
}

/** Where each field's outline stands in the dialog's content, scrolled or not. */
function fieldPlaces(page: Page, dialog: string): Promise<string[]> {
  return page.evaluate((dialog) => {
    const content = document.querySelector(`${dialog} mat-dialog-content`)!;
    const origin = content.getBoundingClientRect();
    return Array.from(document.querySelectorAll(`${dialog} mat-form-field .mat-mdc-text-field-wrapper`)).map((box) => {
      const place = box.getBoundingClientRect();
      return `${Math.round(place.left - origin.left)},${Math.round(place.top - origin.top + content.scrollTop)} ${Math.round(place.width)}x${Math.round(place.height)}`;
    });
  }, dialog);
}

describe('on a 390 x 844 handset', () => {
  for (const form of FORMS) {
    it(`${form.dialog}: no error line runs over another field`, async () => {
      for (const lang of LANGS) {
        await closing(openAs(browser, form.user, form.address, { lang, viewport: HANDSET }), async (client) => {
          const { page } = client;
          await openEmpty(page, form);
          await saveEmpty(page, form);
          assert.deepEqual(await errorsOverFields(page, form.dialog), [], lang);
        });
      }
    });
  }
});

describe('at the window size of the program, 1280 x 800', () => {
  for (const form of [PATIENT, DEPARTMENT]) {
    it(`${form.dialog}: the messages take the room kept for them, and no field moves`, async () => {
      for (const lang of LANGS) {
        await closing(openAs(browser, form.user, form.address, { lang, viewport: WINDOW }), async (client) => {
          const { page } = client;
          await openEmpty(page, form);
          const before = await fieldPlaces(page, form.dialog);
          await saveEmpty(page, form);
          assert.deepEqual(await fieldPlaces(page, form.dialog), before, lang);
        });
      }
    });
  }
});
