/**
 * Document delivery in the built client: the native commands it sends inside
 * the (fake) desktop host, and the download link and tabs of a plain browser.
 */
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';

import type { Browser, Page, Route } from 'playwright-core';

import { API_BASE, type Client, closing, openClient } from '../support/client';
import { type BridgeAnswer, type BridgeCall, COMMANDS, foregroundCalls } from '../support/fake-bridge';
import { harnessOf } from '../support/harness';
import { nextPdfTab } from '../support/pdf-tab';
import { browserForFile } from '../support/test-file';

const DOWNLOADS = 'C:\\Users\\awa\\Downloads';
const CACHE = 'C:\\Users\\awa\\AppData\\Local\\com.korvel.desktop';
const OPENED = `${CACHE}\\documents\\statement.pdf`;
// Not text: every byte value must reach the host unchanged.
const PDF_BYTES = [37, 80, 68, 70, 45, 49, 46, 52, 10, 0, 128, 255];
const CSV_BYTES = [...Buffer.from('nom;prénom\nDiop;Awa\n')];
const STATEMENT_PATH = '/patients/7/statement/';
// A tab that has not appeared by then never will, even on a loaded machine;
// fail then rather than at the file's limit.
const TAB_WAIT_MS = 20_000;

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

async function harnessClient(bridge?: Record<string, BridgeAnswer>): Promise<Client> {
  const client = await openClient(browser, { build: 'harness', ...(bridge ? { bridge } : {}) });
  const errors: string[] = [];
  client.page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  Object.assign(client, { errors });
  return client;
}

function consoleErrors(client: Client): string[] {
  return (client as Client & { errors: string[] }).errors;
}

/** Answers the statement request once the test says how; until then it stays pending. */
async function holdStatement(page: Page): Promise<() => Promise<Route>> {
  let arrived!: (route: Route) => void;
  const pending = new Promise<Route>((resolve) => (arrived = resolve));
  await page.route(`${API_BASE}${STATEMENT_PATH}`, (route) => arrived(route));
  return () => pending;
}

const CORS = { 'Access-Control-Allow-Origin': '*' };

/**
 * Runs openPdfStream in a plain browser with the statement's request held,
 * and gives `body` the held request, the tab opened for it, the delivery
 * still under way and every tab opened so far.
 */
async function streamHeld(
  body: (stream: { client: Client; route: Route; tab: Page; address: PromiseLike<string>; delivering: Promise<unknown>; tabs: Page[] }) => Promise<void>,
): Promise<void> {
  await closing(harnessClient(), async (client) => {
    await client.open('/login');
    const statement = await holdStatement(client.page);
    const tabs: Page[] = [];
    client.context.on('page', (page) => tabs.push(page));

    const opening = nextPdfTab(client, { timeout: TAB_WAIT_MS });
    const delivering = harnessOf(client.page).openPdfStream(STATEMENT_PATH, 'releve.pdf');
    const route = await statement();
    const { tab, address } = await opening;
    await body({ client, route, tab, address, delivering, tabs });
  });
}

function answerPdf(route: Route): Promise<void> {
  return route.fulfill({ status: 200, contentType: 'application/pdf', headers: CORS, body: Buffer.from(PDF_BYTES) });
}

/** The sequence for one PDF, given the name the client chose inside the documents folder. */
function pdfSequence(stored: string): BridgeCall[] {
  return [
    { command: COMMANDS.makeDirectory, args: { path: 'documents', options: { baseDir: 16, recursive: true } } },
    {
      command: COMMANDS.writeFile,
      args: PDF_BYTES,
      headers: { path: encodeURIComponent(`documents/${stored}`), options: '{"baseDir":16}' },
    },
    { command: COMMANDS.resolveDirectory, args: { directory: 16 } },
    { command: COMMANDS.joinPaths, args: { paths: [CACHE, 'documents', stored] } },
    { command: COMMANDS.openPath, args: { path: OPENED } },
  ];
}

const HOST: Record<string, BridgeAnswer> = {
  [COMMANDS.resolveDirectory]: { value: CACHE },
  [COMMANDS.joinPaths]: { value: OPENED },
};

/**
 * The page's time. Its clock flows until a test stops it, however slow the
 * machine: an address made by a delivery that ran from one page time to
 * another must still be held 59 s after the first and be released 60 s after
 * the second.
 */
function pageTime(page: Page): Promise<number> {
  return page.evaluate(() => Date.now());
}

/** Whether the page can still read an object address. */
function readable(page: Page, url: string): Promise<boolean> {
  return page.evaluate((address) => fetch(address).then(() => true, () => false), url);
}

describe('inside the desktop host', () => {
  for (const way of ['openPdf', 'openPdfStream'] as const) {
    it(`${way} writes the PDF into the documents folder under the time and a plain name, then opens it`, async () => {
      const client = await harnessClient(HOST);
      try {
        await client.open('/login');
        const harness = harnessOf(client.page);
        await client.page.route(`${API_BASE}${STATEMENT_PATH}`, answerPdf);
        const tabs: Page[] = [];
        client.context.on('page', (page) => tabs.push(page));

        const before = await client.page.evaluate(() => Date.now());
        if (way === 'openPdf') await harness.openPdf(PDF_BYTES, 'Relevé de compte.PDF');
        else await harness.openPdfStream(STATEMENT_PATH, 'Relevé de compte.PDF');
        const after = await client.page.evaluate(() => Date.now());

        const calls = await foregroundCalls(client.page);
        const stored = (calls[3]?.args as { paths: string[] } | undefined)?.paths[2] ?? '';
        const [, time] = /^(\d+)-Relev_de_compte\.pdf$/.exec(stored) ?? [];
        assert.ok(time, `stored as ${stored}`);
        assert.ok(Number(time) >= before && Number(time) <= after, `time ${time} outside ${before}..${after}`);
        assert.deepEqual(calls, pdfSequence(stored));
        assert.equal(tabs.length, 0);
        assert.deepEqual(consoleErrors(client), []);
      } finally {
        await client.close();
      }
    });
  }

  for (const { label, chosen } of [
    { label: 'cancelled', chosen: null },
    { label: 'confirmed on another drive', chosen: 'E:\\Exports clinique\\patients 2025.csv' },
  ]) {
    it(`saveFile with the save dialog ${label}`, async () => {
      const proposed = `${DOWNLOADS}\\patients.csv`;
      const client = await harnessClient({
        [COMMANDS.resolveDirectory]: { value: DOWNLOADS },
        [COMMANDS.joinPaths]: { value: proposed },
        [COMMANDS.saveDialog]: { value: chosen },
      });
      try {
        await client.open('/login');

        await harnessOf(client.page).saveFile(CSV_BYTES, 'patients.csv');

        const dialog: BridgeCall[] = [
          { command: COMMANDS.resolveDirectory, args: { directory: 7 } },
          { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, 'patients.csv'] } },
          { command: COMMANDS.saveDialog, args: { options: { defaultPath: proposed } } },
        ];
        const write: BridgeCall[] = chosen
          ? [
              {
                command: COMMANDS.writeFile,
                args: CSV_BYTES,
                headers: { path: 'E%3A%5CExports%20clinique%5Cpatients%202025.csv', options: 'undefined' },
              },
            ]
          : [];
        assert.deepEqual(await foregroundCalls(client.page), [...dialog, ...write]);
        assert.deepEqual(consoleErrors(client), []);
      } finally {
        await client.close();
      }
    });
  }

  for (const { refused, refusal, sent } of [
    { refused: COMMANDS.makeDirectory, refusal: 'failed to create directory at path: documents', sent: 1 },
    { refused: COMMANDS.writeFile, refusal: 'forbidden path: documents\\x.pdf', sent: 2 },
    { refused: COMMANDS.joinPaths, refusal: 'unknown path', sent: 4 },
    { refused: COMMANDS.openPath, refusal: 'Not allowed to open path C:\\x.pdf', sent: 5 },
  ]) {
    it(`a refused ${refused} ends the PDF sequence there and reaches the console only`, async () => {
      const client = await harnessClient({ ...HOST, [refused]: { error: refusal } });
      try {
        await client.open('/login');

        await harnessOf(client.page).openPdf(PDF_BYTES, 'bilan.pdf');

        const commands = (await foregroundCalls(client.page)).map((call) => call.command);
        assert.deepEqual(commands, pdfSequence('x').map((call) => call.command).slice(0, sent));
        assert.ok(
          consoleErrors(client).some((text) => text.includes(refusal)),
          `console: ${consoleErrors(client).join(' | ')}`,
        );
      } finally {
        await client.close();
      }
    });
  }

  it('a refused save dialog writes nothing', async () => {
    const client = await harnessClient({ [COMMANDS.saveDialog]: { error: `Command ${COMMANDS.saveDialog} not allowed by ACL` } });
    try {
      await client.open('/login');

      await harnessOf(client.page).saveFile(CSV_BYTES, 'patients.csv');

      const commands = (await foregroundCalls(client.page)).map((call) => call.command);
      assert.deepEqual(commands, [COMMANDS.resolveDirectory, COMMANDS.joinPaths, COMMANDS.saveDialog]);
    } finally {
      await client.close();
    }
  });
});

describe('in a plain browser', () => {
  it('saveFile downloads the bytes under the given name and releases their address after 60 s', async () => {
    const client = await harnessClient();
    try {
      await client.page.clock.install();
      await client.open('/login');

      const downloading = client.page.waitForEvent('download');
      const started = await pageTime(client.page);
      await harnessOf(client.page).saveFile(CSV_BYTES, 'rendez-vous.csv');
      const download = await downloading;
      const delivered = await pageTime(client.page);

      assert.equal(download.suggestedFilename(), 'rendez-vous.csv');
      assert.deepEqual([...(await readFile(await download.path()))], CSV_BYTES);
      await client.page.clock.pauseAt(started + 59_000);
      assert.equal(await readable(client.page, download.url()), true);
      await client.page.clock.fastForward(delivered - started + 1_000);
      assert.equal(await readable(client.page, download.url()), false);
    } finally {
      await client.close();
    }
  });

  it('openPdf shows the bytes in a new tab and releases their address after 60 s', async () => {
    const client = await harnessClient();
    try {
      await client.page.clock.install();
      await client.open('/login');

      const opening = nextPdfTab(client, { timeout: TAB_WAIT_MS });
      const started = await pageTime(client.page);
      await harnessOf(client.page).openPdf(PDF_BYTES, 'rapport.pdf');
      const { address } = await opening;
      const delivered = await pageTime(client.page);
      const shownAt = await address;

      assert.match(shownAt, new RegExp(`^blob:${client.origin}/`));
      assert.deepEqual(
        await client.page.evaluate((url) => fetch(url).then(async (r) => [...new Uint8Array(await r.arrayBuffer())]), shownAt),
        PDF_BYTES,
      );
      await client.page.clock.pauseAt(started + 59_000);
      assert.equal(await readable(client.page, shownAt), true);
      await client.page.clock.fastForward(delivered - started + 1_000);
      assert.equal(await readable(client.page, shownAt), false);
    } finally {
      await client.close();
    }
  });

  it('openPdfStream opens the tab before the request is answered, then shows the PDF in it', () =>
    streamHeld(async ({ client, route, tab, address, delivering, tabs }) => {
      // The request is still unanswered here.
      assert.equal(tab.url(), 'about:blank');

      await answerPdf(route);
      await delivering;
      assert.match(await address, new RegExp(`^blob:${client.origin}/`));
      assert.equal(tabs.length, 1);
    }));

  it('openPdfStream opens a tab of its own when the user closed the first one before the answer', () =>
    streamHeld(async ({ client, route, tab, delivering }) => {
      await tab.close();
      const reopening = nextPdfTab(client, { timeout: TAB_WAIT_MS });
      await answerPdf(route);
      await delivering;
      const second = await reopening;

      assert.match(await second.address, new RegExp(`^blob:${client.origin}/`));
    }));

  it('openPdfStream closes its tab when the request fails, and shows nothing', () =>
    streamHeld(async ({ route, tab, delivering, tabs }) => {
      const closed = tab.waitForEvent('close', { timeout: TAB_WAIT_MS });
      await route.fulfill({ status: 500, contentType: 'application/json', headers: CORS, body: '{}' });
      await delivering;
      await closed;

      assert.equal(tabs.length, 1);
    }));
});
