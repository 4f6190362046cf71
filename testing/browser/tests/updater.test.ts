/**
 * The update prompt in the shipped client: what it asks the (fake) desktop
 * host once after start, what it shows, and what it sends when the user
 * accepts; in a plain browser, nothing at all.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { type Client, networkQuiet, openClient } from '../support/client';
import { type BridgeAnswer, bridgeCalls, CHANNEL_PREFIX, COMMANDS, sendOnChannel } from '../support/fake-bridge';
import { eventually } from '../support/page';
import { browserForFile } from '../support/test-file';

const CHECK = COMMANDS.checkUpdate;
const INSTALL = COMMANDS.downloadAndInstall;
const RESTART = COMMANDS.restart;

const UPDATE = {
  rid: 3,
  currentVersion: '1.2.7',
  version: '1.3.0-beta.2',
  date: '2025-06-02T08:00:00Z',
  body: 'Corrections',
  rawJson: { version: '1.3.0-beta.2' },
};

const TEXTS = {
  fr: {
    available: 'Une nouvelle version de Korvel (1.3.0-beta.2) est disponible.',
    install: 'Installer',
    downloading: 'Téléchargement de la mise à jour… Korvel redémarrera tout seul.',
    failed: 'La mise à jour n’a pas pu être installée. Réessayez au prochain démarrage.',
  },
  en: {
    available: 'A new version of Korvel (1.3.0-beta.2) is available.',
    install: 'Install',
    downloading: 'Downloading the update… Korvel will restart on its own.',
    failed: 'The update could not be installed. It will be offered again at next start.',
  },
};

const CHECK_DELAY_MS = 3000;
// How much later than due a timer of the page may fire, and a notice may go.
const LATE_MS = 1000;
// A notice's entry animation, and the fallback timer that ends it, are over by then.
const ENTRY_MS = 300;

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

interface Started {
  client: Client;
  console: { type: string; text: string }[];
}

/**
 * Opens the sign-in page on a clock the test can move ahead. Time flows
 * meanwhile, unless `paused`: then the page's clock stands still from before
 * the page is asked for, so the page starts at that instant however long the
 * machine takes to bring it up, and only the test moves it on.
 */
async function start(options: { lang?: 'fr' | 'en'; bridge?: Record<string, BridgeAnswer>; paused?: boolean } = {}): Promise<Started> {
  const client = await openClient(browser, {
    storage: { clinic_language: options.lang ?? 'fr' },
    ...(options.bridge ? { bridge: options.bridge } : {}),
  });
  const installedAt = Date.now();
  await client.context.clock.install({ time: installedAt });
  if (options.paused) await client.context.clock.pauseAt(installedAt + 1000);
  const messages: Started['console'] = [];
  client.page.on('console', (message) => messages.push({ type: message.type(), text: message.text() }));
  await client.open('/login');
  return { client, console: messages };
}

function notices(page: Page): Promise<{ text: string; action: string | null }[]> {
  return page.$$eval('.mat-mdc-snack-bar-container', (containers) =>
    containers.map((container) => ({
      text: container.querySelector('.mat-mdc-simple-snack-bar .mat-mdc-snack-bar-label')?.textContent?.trim() ?? '',
      action: container.querySelector('button')?.textContent?.trim() ?? null,
    })),
  );
}

/**
 * Waits until the notice holding `text` is the only one left (a notice
 * replaces the one before it) and has come in: its time runs from then on.
 */
async function waitForNotice(page: Page, text: string): Promise<void> {
  await page.waitForFunction((wanted) => {
    const shown = document.querySelectorAll('.mat-mdc-snack-bar-container');
    return shown.length === 1 && (shown[0].textContent ?? '').includes(wanted);
  }, text);
  await page.clock.runFor(ENTRY_MS);
}

/** Waits, in real time, until the page has sent `count` commands. */
async function waitForCalls(page: Page, count: number): Promise<void> {
  await page.waitForFunction(
    (wanted) =>
      (window as unknown as { __KORVEL_FAKE_BRIDGE__: { calls: unknown[] } }).__KORVEL_FAKE_BRIDGE__.calls.length >= wanted,
    count,
    { timeout: CHECK_DELAY_MS * 3 },
  );
}

const waitForCheck = (page: Page) => waitForCalls(page, 1);

/** The check has run and the prompt is on screen. */
async function prompted(lang: 'fr' | 'en', bridge: Record<string, BridgeAnswer> = {}): Promise<Started> {
  const started = await start({ lang, bridge: { [CHECK]: { value: UPDATE }, ...bridge } });
  await waitForCheck(started.client.page);
  await waitForNotice(started.client.page, TEXTS[lang].available);
  return started;
}

const commandsOf = async (page: Page) => (await bridgeCalls(page)).map((call) => call.command);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

describe('in a plain browser', () => {
  it('nothing is requested once the first screen is up, past the time of the check', async () => {
    const { client, console } = await start();
    try {
      const before = client.requests.length;
      // Past the check's time on the page's clock, however long the machine took to bring the page up.
      await client.page.clock.runFor(CHECK_DELAY_MS + LATE_MS);
      // Whatever that time set going has been fetched by then.
      await networkQuiet(client.page);
      assert.deepEqual(
        client.requests.slice(before).map((request) => request.url()),
        [],
      );
      assert.deepEqual(await notices(client.page), []);
      assert.deepEqual(console.filter((message) => message.type !== 'log'), []);
    } finally {
      await client.close();
    }
  });
});

describe('inside the desktop host', () => {
  it('one check, 3 s after start; up to date, nothing is shown', async () => {
    const { client, console } = await start({ bridge: { [CHECK]: { value: null } }, paused: true });
    try {
      // A moment short of 3 s on the page's clock: no check yet.
      await client.page.clock.runFor(CHECK_DELAY_MS - 1);
      // A check comes with a file of its own, and its command once that is in.
      await networkQuiet(client.page);
      assert.deepEqual(await bridgeCalls(client.page), []);

      // At 3 s it goes.
      await client.page.clock.runFor(1);
      await waitForCheck(client.page);
      await client.page.clock.resume();
      await client.page.clock.fastForward(10 * 60_000);
      await sleep(500);
      assert.deepEqual(await bridgeCalls(client.page), [{ command: CHECK, args: {} }]);
      assert.deepEqual(await notices(client.page), []);
      assert.deepEqual(console.filter((message) => message.type !== 'log'), []);
    } finally {
      await client.close();
    }
  });

  it('a failed check reaches the console only', async () => {
    const reason = 'Could not fetch a valid release JSON from the remote';
    const { client, console } = await start({ bridge: { [CHECK]: { error: reason } } });
    try {
      await waitForCheck(client.page);
      await eventually(() => console.some((message) => message.type === 'warning'), 'the warning of the failed check');
      // Then a moment for a notice that must not come.
      await sleep(500);
      assert.deepEqual(await notices(client.page), []);
      assert.deepEqual(
        console.filter((message) => message.type !== 'log'),
        [{ type: 'warning', text: `Vérification des mises à jour impossible ${reason}` }],
      );
      assert.deepEqual(await commandsOf(client.page), [CHECK]);
    } finally {
      await client.close();
    }
  });

  for (const lang of ['fr', 'en'] as const) {
    it(`offers the new version (${lang}) for 30 s; unanswered, nothing more is sent`, async () => {
      const { client } = await prompted(lang);
      try {
        assert.deepEqual(await notices(client.page), [{ text: TEXTS[lang].available, action: TEXTS[lang].install }]);
        await client.page.clock.fastForward(30_000 - LATE_MS);
        assert.deepEqual(await notices(client.page), [{ text: TEXTS[lang].available, action: TEXTS[lang].install }]);
        await client.page.clock.fastForward(LATE_MS * 2);
        await client.page.waitForSelector('.mat-mdc-snack-bar-container', { state: 'detached' });
        await client.page.clock.fastForward(10 * 60_000);
        assert.deepEqual(await commandsOf(client.page), [CHECK]);
      } finally {
        await client.close();
      }
    });
  }

  it('accepted: the downloading notice, the install with the rid and a channel, then the restart', async () => {
    const { client, console } = await prompted('en');
    try {
      await client.page.click(`.mat-mdc-snack-bar-container button:has-text("${TEXTS.en.install}")`);
      await waitForNotice(client.page, TEXTS.en.downloading);
      await waitForCalls(client.page, 3);

      const calls = await bridgeCalls(client.page);
      const channel = (calls[1]?.args as { onEvent?: unknown } | undefined)?.onEvent;
      assert.ok(String(channel).startsWith(CHANNEL_PREFIX), String(channel));
      assert.match(String(channel).slice(CHANNEL_PREFIX.length), /^\d+$/);
      assert.deepEqual(calls, [
        { command: CHECK, args: {} },
        { command: INSTALL, args: { onEvent: channel, rid: UPDATE.rid } },
        { command: RESTART, args: {} },
      ]);

      // Progress may still arrive; nothing shows it and nothing breaks.
      for (const message of [
        { event: 'Started', data: { contentLength: 4096 } },
        { event: 'Progress', data: { chunkLength: 4096 } },
        { event: 'Finished' },
      ]) {
        await sendOnChannel(client.page, String(channel), message);
      }
      // The notice has no duration of its own.
      await client.page.clock.fastForward(10 * 60_000);
      assert.deepEqual(await notices(client.page), [{ text: TEXTS.en.downloading, action: null }]);
      assert.equal((await bridgeCalls(client.page)).length, 3);
      assert.deepEqual(console.filter((message) => message.type !== 'log'), []);
    } finally {
      await client.close();
    }
  });

  it('a rejected install: the failure notice for 8 s, the error on the console, no restart', async () => {
    const reason = 'The signature verification failed';
    const { client, console } = await prompted('fr', { [INSTALL]: { error: reason } });
    try {
      await client.page.click(`.mat-mdc-snack-bar-container button:has-text("${TEXTS.fr.install}")`);
      await waitForNotice(client.page, TEXTS.fr.failed);

      assert.deepEqual(await notices(client.page), [{ text: TEXTS.fr.failed, action: null }]);
      assert.deepEqual(console.filter((message) => message.type !== 'log'), [{ type: 'error', text: reason }]);
      await client.page.clock.fastForward(8000 - LATE_MS);
      assert.deepEqual(await notices(client.page), [{ text: TEXTS.fr.failed, action: null }]);
      await client.page.clock.fastForward(LATE_MS * 2);
      await client.page.waitForSelector('.mat-mdc-snack-bar-container', { state: 'detached' });
      assert.deepEqual(await commandsOf(client.page), [CHECK, INSTALL]);
    } finally {
      await client.close();
    }
  });
});
