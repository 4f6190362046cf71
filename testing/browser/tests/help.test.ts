import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import type { Browser, Page, Response } from 'playwright-core';

import { HELP_TEXTS as EN_TEXTS } from '../../../frontend/i18n/help-texts.en.ts';
import { HELP_TEXTS as FR_TEXTS } from '../../../frontend/i18n/help-texts.fr.ts';
import { en } from '../../../frontend/i18n/en.ts';
import { fr } from '../../../frontend/i18n/fr.ts';
import { type Client, launchBrowser, openClient, sessionStorageOf } from '../support/client';
import { standIn } from '../support/stand-in';

let browser: Browser;
before(async () => {
  browser = await launchBrowser();
  await standIn.reset();
});
after(() => browser?.close());

const PANEL = 'app-help-panel';
const PATIENT_CAPSULES = ['patient-ajouter', 'patient-retrouver', 'releve-compte', 'activation-patient', 'demarrer', 'connexion'];

/** Retries `check` until it passes, for states the page reaches on its own time. */
async function eventually(check: () => Promise<void>, timeoutMs = 15_000): Promise<void> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() > end) throw error;
      await new Promise((later) => setTimeout(later, 100));
    }
  }
}

interface Audio {
  paused: boolean;
  time: number;
  duration: number;
  rate: number;
}

function audioState(page: Page, scope: string): Promise<Audio | null> {
  return page.evaluate((selector) => {
    const audio = document.querySelector<HTMLAudioElement>(`${selector} audio`);
    return audio ? { paused: audio.paused, time: audio.currentTime, duration: audio.duration, rate: audio.playbackRate } : null;
  }, scope);
}

/**
 * How fast the position runs against the page's clock, as a share of it:
 * sampled every 25 ms over `ms`, the median of its rate over each span of
 * half a second. A busy machine can hold the sound back for a moment, which
 * slows some spans only; a wrong pace shows in every one.
 */
async function pace(page: Page, scope: string, ms = 1500): Promise<number> {
  return page.evaluate(
    async ({ selector, ms, span }) => {
      const audio = document.querySelector<HTMLAudioElement>(`${selector} audio`)!;
      const samples: { time: number; at: number }[] = [];
      const end = performance.now() + ms;
      for (;;) {
        samples.push({ time: audio.currentTime, at: performance.now() });
        if (performance.now() >= end) break;
        await new Promise((later) => setTimeout(later, 25));
      }
      const rates: number[] = [];
      for (let from = 0, to = 0; from < samples.length; from++) {
        while (to < samples.length && samples[to].at - samples[from].at < span) to++;
        if (to === samples.length) break;
        rates.push((samples[to].time - samples[from].time) / ((samples[to].at - samples[from].at) / 1000));
      }
      rates.sort((a, b) => a - b);
      return rates[Math.floor(rates.length / 2)];
    },
    { selector: scope, ms, span: 500 },
  );
}

async function playing(page: Page, scope: string): Promise<void> {
  await eventually(async () => {
    const state = await audioState(page, scope);
    assert.ok(state && !state.paused && state.time > 0.2, `not playing: ${JSON.stringify(state)}`);
  });
}

async function openPanel(page: Page): Promise<void> {
  await page.click('app-shell .help-button');
  await page.waitForSelector(`${PANEL} .help-capsule`);
}

async function closePanel(page: Page): Promise<void> {
  await page.click(`${PANEL} .help-panel-bar button`);
  await page.waitForSelector(PANEL, { state: 'detached' });
}

for (const [lang, texts, dictionary] of [
  ['fr', FR_TEXTS, fr],
  ['en', EN_TEXTS, en],
] as const) {
  const help = dictionary['help'] as Record<string, string>;

  describe(`spoken help (${lang})`, () => {
    let client: Client;
    let page: Page;
    const audioAnswers: Response[] = [];

    before(async () => {
      const session = await standIn.signIn('secretary');
      client = await openClient(browser, { storage: { clinic_language: lang, ...sessionStorageOf(session) } });
      page = client.page;
      page.on('response', (response) => {
        if (response.url().includes('/aide-audio/')) audioAnswers.push(response);
      });
      await page.setViewportSize({ width: 1280, height: 800 });
      await client.open('/patients');
    });
    after(() => client?.close());

    it('opens one panel for two presses, with the screen capsules in order', async () => {
      // Both presses land before the panel's code has loaded.
      await page.evaluate(() => {
        const button = document.querySelector<HTMLButtonElement>('app-shell .help-button')!;
        button.click();
        button.click();
      });
      await page.waitForSelector(`${PANEL} .help-capsule`);
      await page.waitForTimeout(300);
      assert.equal(await page.locator(PANEL).count(), 1);
      assert.deepEqual(
        await page.locator(`${PANEL} .help-capsule-title`).allTextContents(),
        PATIENT_CAPSULES.map((id) => texts[id].title),
      );
      assert.equal(await page.locator(`${PANEL} .help-capsule-tag`).count(), 0);
    });

    it('plays a capsule for real, pausing, seeking and changing speed', async () => {
      const scope = `${PANEL} app-help-player`;
      await page.click(`${PANEL} [data-capsule="patient-ajouter"]`);
      await playing(page, scope);
      const atOne = await pace(page, scope);
      assert.ok(atOne > 0.7 && atOne < 1.3, `the position ran ${atOne} times as fast as the clock`);

      const { duration } = (await audioState(page, scope))!;
      const whole = Math.floor(duration);
      const shown = `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
      assert.match(await page.locator(`${scope} .status`).innerText(), new RegExp(` / ${shown}$`));

      await page.click(`${scope} button.play`);
      await eventually(async () => assert.equal((await audioState(page, scope))!.paused, true));
      // The button changes once the page has drawn the pause, a moment after the audio stopped.
      await eventually(async () => assert.equal(await page.locator(`${scope} button.play`).getAttribute('aria-label'), help['play']));
      const held = (await audioState(page, scope))!.time;
      await page.waitForTimeout(600);
      assert.equal((await audioState(page, scope))!.time, held);

      // A press at four fifths of the slider moves the position there, the file answering byte ranges.
      const slider = (await page.locator(`${scope} mat-slider`).boundingBox())!;
      await page.mouse.click(slider.x + slider.width * 0.8, slider.y + slider.height / 2);
      await eventually(async () => {
        const { time } = (await audioState(page, scope))!;
        assert.ok(Math.abs(time - duration * 0.8) < duration * 0.1, `position ${time} of ${duration}`);
      });
      assert.ok(audioAnswers.some((response) => response.url().includes('/patient-ajouter.mp3') && response.status() === 206));

      for (const [presses, rate, text] of [
        [1, 1.25, '1.25×'],
        [1, 1.5, '1.5×'],
      ] as const) {
        for (let i = 0; i < presses; i++) await page.click(`${scope} button.speed`);
        assert.equal((await audioState(page, scope))!.rate, rate);
        // The rate changes in the press itself; its label with the next drawing of the page.
        await eventually(async () => assert.equal((await page.locator(`${scope} button.speed`).innerText()).trim(), text));
      }
      await page.click(`${scope} button.play`);
      await playing(page, scope);
      const atFaster = await pace(page, scope);
      assert.ok(atFaster / atOne > 1.3 && atFaster / atOne < 1.7, `1.5× ran ${atFaster / atOne} times as fast as 1×`);
      await page.click(`${scope} button.speed`);
      assert.equal((await audioState(page, scope))!.rate, 1);
      await page.click(`${scope} button.play`);

      await page.click(`${PANEL} .help-panel-back`);
      const row = page.locator(`${PANEL} [data-capsule="patient-ajouter"]`);
      assert.equal((await row.locator('mat-icon').innerText()).trim(), 'check_circle');
      assert.equal((await row.locator('.help-capsule-tag').innerText()).trim(), help['listened']);
    });

    it('shows the transcript alone when the recording is missing, and the controls again for another', async () => {
      await page.route('**/aide-audio/*/patient-retrouver.mp3*', (route) => route.fulfill({ status: 404, body: '' }));
      await page.click(`${PANEL} [data-capsule="patient-retrouver"]`);
      const scope = `${PANEL} app-help-player`;
      await page.waitForSelector(`${scope} .unavailable`);
      assert.equal((await page.locator(`${scope} .unavailable span`).innerText()).trim(), help['audioUnavailable']);
      assert.equal(await page.locator(`${scope} button.play`).count(), 0);
      assert.deepEqual(await page.locator(`${scope} .transcript p`).allTextContents(), texts['patient-retrouver'].text.split('\n'));
      await page.unroute('**/aide-audio/*/patient-retrouver.mp3*');

      await page.click(`${PANEL} .help-panel-back`);
      await page.click(`${PANEL} [data-capsule="releve-compte"]`);
      await playing(page, scope);
      assert.equal(await page.locator(`${scope} .unavailable`).count(), 0);
      await page.click(`${scope} button.play`);
      await page.click(`${PANEL} .help-panel-back`);
    });

    it('keeps Play offered when the browser refuses to start on its own', async () => {
      await page.evaluate(() => {
        const play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () {
          HTMLMediaElement.prototype.play = play;
          return Promise.reject(new DOMException('autoplay refused', 'NotAllowedError'));
        };
      });
      await page.click(`${PANEL} [data-capsule="activation-patient"]`);
      const scope = `${PANEL} app-help-player`;
      const button = page.locator(`${scope} button.play`);
      await eventually(async () => assert.equal(await button.getAttribute('aria-label'), help['play']));
      await page.waitForTimeout(300);
      assert.equal(await page.locator(`${scope} .unavailable`).count(), 0);
      assert.equal((await audioState(page, scope))!.paused, true);
      assert.equal(await page.locator(`${PANEL} .help-capsule-tag`).count(), 0);
      await button.click();
      await playing(page, scope);
      await button.click();
      await closePanel(page);
    });

    it('remembers the capsules played after a reload', async () => {
      const stored = JSON.parse((await client.storage())['korvel.help.listened']);
      assert.deepEqual(stored, ['patient-ajouter', 'releve-compte', 'activation-patient']);
      await client.open('/patients');
      await openPanel(page);
      const tagged = await page.locator(`${PANEL} .help-capsule`).filter({ has: page.locator('.help-capsule-tag') });
      assert.deepEqual(await tagged.evaluateAll((rows) => rows.map((row) => row.getAttribute('data-capsule'))), stored);
      await closePanel(page);
    });

    it('searches the help page by every word, accents aside', async () => {
      await client.open('/help');
      await page.waitForSelector('app-help-page .capsule');
      const titles = () => page.locator('app-help-page .capsule span').allTextContents();
      assert.equal((await titles())[0], texts['demarrer'].title);
      assert.equal(await page.locator('app-help-page .capsule.selected').getAttribute('data-capsule'), 'demarrer');
      assert.equal((await page.locator('app-help-page app-help-player h2').innerText()).trim(), texts['demarrer'].title);
      assert.equal((await audioState(page, 'app-help-page'))!.paused, true);

      const search = page.locator('app-help-page input[type="search"]');
      // Two words that only this capsule holds together, one of them typed without its accents in French.
      const words = lang === 'fr' ? 'emettre verrouillee' : 'issue locked';
      await search.fill(words);
      await eventually(async () => assert.deepEqual(await titles(), [texts['facture-cycle'].title]));
      assert.equal((await page.locator('app-help-page app-help-player h2').innerText()).trim(), texts['facture-cycle'].title);
      await search.fill(`${words} zzz`);
      await page.waitForSelector('app-help-page .no-result');
      assert.equal(await page.locator('app-help-page app-help-player').count(), 0);
      assert.equal((await page.locator('app-help-page .credits').innerText()).trim(), help['credits']);
    });
  });
}
