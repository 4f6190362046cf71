/**
 * How fast the pharmacy page answers with 5,000 medications in the stand-in,
 * in headless Chromium: its first rows from opening its address, a page
 * turned, the walk to the last page; a box read by the fake camera, per
 * symbology, from the press of the scan button to the scan dialog closed
 * with the code; and the size of the code reader's files in the production
 * build. Prints the median of several runs, with the fastest and the
 * slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/pharmacy.ts [runs]
 *
 * The first scan of each symbology runs in a fresh browser and so includes
 * fetching the reader; it is shown apart, the median is of the later ones.
 */
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import type { Page } from 'playwright-core';

import { type CameraCode, cameraShowing, ean13, gs1_128, gs1DataMatrix } from '../support/camera-codes';
import { ROOT, startScriptServers } from '../support/script-servers';
import { benchmark, paintedRows, printSummaries, summary } from './measure';

const RUNS = Number(process.argv[2] ?? 7);
const MEDICATIONS = 5_000;
// The page's size, as the stand-in pages the catalogue.
const PAGE_SIZE = 20;

process.env.SEED_MEDICATIONS = String(MEDICATIONS);
const servers = await startScriptServers();
const { openClient, sessionStorageOf } = servers.client;
const { controls } = servers;

const LIST = 'app-medication-list';
const ROW = 'td.name';
const SCAN_DIALOG = 'app-barcode-scan-dialog';
const LAST_PAGE = Math.ceil(MEDICATIONS / PAGE_SIZE);

// Paracétamol 500 mg of the demo catalogue, which the seed keeps.
const GTIN = '03400930000120';
const SYMBOLOGIES: { name: string; code: CameraCode }[] = [
  { name: 'EAN-13', code: ean13(GTIN.slice(1)) },
  { name: 'GS1-128', code: gs1_128({ gtin: GTIN, expiry: '280200', batch: 'PA2611' }) },
  { name: 'GS1 Data Matrix', code: gs1DataMatrix({ gtin: GTIN, batch: 'PA2611', expiry: '280200' }) },
];

/** A session of its own for each client: the walks outlast an access token. */
async function signedIn(): Promise<Record<string, string>> {
  return { clinic_language: 'fr', ...sessionStorageOf(await controls.signIn('pharmacist')) };
}

/** The range the paginator shows, "1 – 20 sur 5000". */
async function range(page: Page): Promise<string> {
  return ((await page.locator(`${LIST} .mat-mdc-paginator-range-label`).textContent()) ?? '').trim();
}

/** Turns to the next (or previous) page and gives the time from the click to its rows painted. */
async function turnPage(page: Page, button: 'next' | 'previous' = 'next'): Promise<number> {
  const before = await range(page);
  const clicked = await page.evaluate(() => performance.now());
  await page.click(`${LIST} .mat-mdc-paginator-navigation-${button}`);
  const shown = await paintedRows(
    page,
    LIST,
    ROW,
    "return document.querySelector('app-medication-list .mat-mdc-paginator-range-label').textContent.trim() !== arg",
    before,
  );
  return shown - clicked;
}

/**
 * One scan from the list's "find" button: the time from the press to the
 * scan dialog's removal, in the page's clock; then the medication dialog the
 * scan opens is closed again.
 */
async function timedScan(page: Page): Promise<number> {
  await page.evaluate(
    ({ dialog, button }) => {
      const scope = window as unknown as { scanTimes: { pressed?: number; closed?: number } };
      const times: { pressed?: number; closed?: number } = {};
      scope.scanTimes = times;
      document.querySelector(button)!.addEventListener('click', () => (times.pressed = performance.now()), { capture: true, once: true });
      // Only removals matter: the dialog was there and is gone.
      let seen = false;
      const removal = new MutationObserver(() => {
        const there = document.querySelector(dialog) !== null;
        if (there) seen = true;
        else if (seen && times.closed === undefined) {
          times.closed = performance.now();
          removal.disconnect();
        }
      });
      removal.observe(document.body, { childList: true, subtree: true });
    },
    { dialog: SCAN_DIALOG, button: `${LIST} button.scan-search` },
  );
  await page.click(`${LIST} button.scan-search`);
  await page.waitForFunction(() => (window as unknown as { scanTimes: { closed?: number } }).scanTimes.closed !== undefined, undefined, {
    timeout: 15_000,
  });
  const { pressed, closed } = await page.evaluate(() => (window as unknown as { scanTimes: { pressed: number; closed: number } }).scanTimes);
  const form = page.locator('app-medication-form');
  await form.waitFor();
  await page.keyboard.press('Escape');
  await form.waitFor({ state: 'detached' });
  return closed - pressed;
}

const STATIC_IMPORT = /(?:from|import)\s*"\.\/([^"]+\.js)"/g;
// A static import, or an import on demand: `import("./x.js")`.
const ANY_IMPORT = /(?:from|import)\s*\(?"\.\/([^"]+\.js)"/g;

/** The files, their imports (static ones only by default), and theirs. */
function withImports(dir: string, files: string[], imports = STATIC_IMPORT): Set<string> {
  const found = new Set<string>();
  const pending = [...files];
  while (pending.length > 0) {
    const next = pending.pop()!;
    if (found.has(next)) continue;
    found.add(next);
    for (const match of readFileSync(join(dir, next), 'utf8').matchAll(imports)) pending.push(match[1]!);
  }
  return found;
}

function kib(bytes: number): string {
  return `${(bytes / 1024).toFixed(1)} KiB`;
}

/**
 * The reader in the production build: the one chunk of ZXing's readers, which
 * the reader's worker loads, and a page too where the worker cannot start;
 * and the worker's own script, which holds none of it. No page loads either
 * at start.
 */
function readerChunk(): string[] {
  const dir = join(ROOT, 'dist/frontend/browser');
  // What a page loads at start: the scripts of index.html and what they import without waiting.
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="([^"]+\.js)"/g)].map((match) => match[1]!);
  const eager = withImports(dir, entries);
  const scripts = readdirSync(dir).filter((file) => file.endsWith('.js'));
  const text = (file: string) => readFileSync(join(dir, file), 'utf8');
  // Only the reader's own library names the formats as text.
  const holding = scripts.filter((file) => text(file).includes('"DATA_MATRIX"'));
  const workers = scripts.filter((file) => file.startsWith('worker-'));
  const lines: string[] = [];
  for (const file of [...holding, ...workers]) {
    const bytes = readFileSync(join(dir, file));
    const role = file.startsWith('worker-') ? "the reader's worker" : 'the reader, for the worker or the page';
    lines.push(`${role} ${file}: ${kib(bytes.length)}, ${kib(gzipSync(bytes, { level: 9 }).length)} gzipped, ${eager.has(file) ? 'LOADED AT START' : 'loaded lazily'}`);
  }
  if (holding.length !== 1 || workers.length !== 1 || holding.includes(workers[0]!)) {
    lines.push(`expected one chunk holding the reader and a worker without it, found the reader in ${holding.join(', ')} and the workers ${workers.join(', ')}`);
  }
  // What the first scan adds: the camera loop's module (the file that starts
  // the worker, imported on demand), what it imports, statically or on demand
  // (the module naming the reader, the reader), and the worker.
  const starting = scripts.filter((file) => workers.some((worker) => text(file).includes(`"${worker}"`)));
  const lazyTargets = new Set<string>();
  for (const file of scripts) {
    for (const match of text(file).matchAll(/import\("\.\/([^"]+\.js)"\)/g)) {
      if ([...withImports(dir, [match[1]!])].some((reached) => starting.includes(reached))) lazyTargets.add(match[1]!);
    }
  }
  const fetched = new Set([...[...withImports(dir, [...lazyTargets], ANY_IMPORT)].filter((file) => !eager.has(file)), ...workers]);
  const total = [...fetched].reduce((sum, file) => sum + readFileSync(join(dir, file)).length, 0);
  lines.push(`fetched by the first camera start: ${[...fetched].sort().join(', ')}: ${kib(total)}`);
  return lines;
}

await benchmark(servers, async (browser) => {
  const client = await openClient(browser, { storage: await signedIn() });
  const page = client.page;
  await page.setViewportSize({ width: 1440, height: 900 });

  // The first rows, from opening the page's address: the client starts too.
  const first: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.goto('about:blank');
    await page.goto(`${client.origin}/pharmacy`);
    first.push(await paintedRows(page, LIST, ROW, 'return true', null));
  }
  console.log(`${MEDICATIONS} medications in the stand-in; paginator: ${await range(page)}`);

  // The walk from the first page to the last, one turn after the other.
  const turns: number[] = [];
  for (let target = 2; target <= LAST_PAGE; target++) turns.push(await turnPage(page));
  const walk = turns.reduce((sum, turn) => sum + turn, 0);
  // The last page again, from the one before.
  const lastTurns: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await turnPage(page, 'previous');
    lastTurns.push(await turnPage(page));
  }
  const lastRange = await range(page);
  await client.close();

  // A box read by the camera, each symbology in a browser of its own.
  const scans: { name: string; cold: number; warm: number[] }[] = [];
  for (const { name, code } of SYMBOLOGIES) {
    const scanning = await openClient(browser, { storage: await signedIn(), camera: await cameraShowing(code) });
    try {
      await scanning.page.setViewportSize({ width: 1440, height: 900 });
      await scanning.open('/pharmacy');
      await paintedRows(scanning.page, LIST, ROW, 'return true', null);
      const cold = await timedScan(scanning.page);
      const warm: number[] = [];
      for (let run = 0; run < RUNS; run++) warm.push(await timedScan(scanning.page));
      scans.push({ name, cold, warm });
    } finally {
      await scanning.close();
    }
  }

  printSummaries({
    'opening /pharmacy to its first rows painted': first,
    'turning a page to its rows painted': turns,
    [`turning to the last page (${LAST_PAGE}) to its rows`]: lastTurns,
  });
  console.log(`walking page 1 to ${LAST_PAGE}: ${(walk / 1000).toFixed(1)} s in all, the turns' time; last page: ${lastRange}`);
  for (const { name, cold, warm } of scans) {
    console.log(summary(`${name}: scan button to dialog closed with code`, warm));
    console.log(`  first scan in a fresh browser, the reader fetched: ${cold.toFixed(0)} ms`);
  }
  for (const line of readerChunk()) console.log(line);
});
