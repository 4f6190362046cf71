/**
 * A double click on a button that opens a form dialog (a stay's "Prononcer
 * la sortie", a list's New): the second click lands on the dialog's
 * backdrop, where the button was, and the dialog stays open; once it has
 * settled, a click beside it closes it. On the page's own clock, which
 * stands still between the steps, so a busy machine cannot stretch them.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { closing } from '../support/client';
import { type Lang, api, openAs } from '../support/session';
import { browserForFile } from '../support/test-file';
import type { Stay } from './ward-helpers';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

// How long a dialog takes no click on its backdrop, as a question does.
const SETTLE_MS = 500;
const WINDOW = { width: 1280, height: 800 };

interface Case {
  label: string;
  user: string;
  lang: Lang;
  address: () => Promise<string>;
  /** What shows once the page is ready for the double click. */
  ready: string;
  button: string;
  dialog: string;
}

const CASES: Case[] = [
  {
    label: "a stay's Prononcer la sortie",
    user: 'doctor',
    lang: 'fr',
    address: async () => {
      const admitted = await api<{ results: Stay[] }>('doctor', 'GET', '/hospitalization/admissions/?status=admitted');
      return `/hospitalization/stays/${admitted.results[0]!.id}`;
    },
    ready: 'app-stay-detail button.discharge',
    button: 'app-stay-detail button.discharge',
    dialog: 'app-discharge-dialog',
  },
  {
    label: "the patient list's New",
    user: 'secretary',
    lang: 'en',
    address: async () => '/patients',
    ready: 'app-patient-list table',
    button: 'app-patient-list button.new',
    dialog: 'app-patient-form',
  },
];

describe('a double click on a button that opens a form', () => {
  for (const { label, user, lang, address, ready, button, dialog } of CASES) {
    it(`${label}: the second click, on the backdrop, leaves the form open; a click there once it has settled closes it`, async () => {
      await closing(openAs(browser, user, await address(), { lang, viewport: WINDOW, clock: new Date() }), async (client) => {
        const { page } = client;
        await page.locator(ready).waitFor();
        await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));

        await page.locator(button).dblclick();
        await page.clock.runFor(SETTLE_MS - 100);
        assert.ok(await page.locator(dialog).isVisible(), 'the form stays open');

        await page.clock.runFor(100);
        // Beside the form, on its backdrop.
        await page.mouse.click(8, WINDOW.height / 2);
        await page.clock.runFor(1000);
        await page.locator(dialog).waitFor({ state: 'detached' });
      });
    });
  }
});
