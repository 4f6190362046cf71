/**
 * What the camera's reading costs the page while the scan dialog is open on
 * the pharmacy page, in the full Chromium with its optimising compilers: the
 * longest task of the page's script thread and its busy share per 10 s, read
 * from a trace of that thread, with the camera on a plain frame, on a noisy
 * one and on one showing a code; and how long a key typed into the dialog's
 * manual field takes to show meanwhile. Prints the median of several runs,
 * with the fastest and the slowest. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/camera.ts [runs]
 *
 * Plain and noisy frames: the dialog open and reading, a trace of 10 s once
 * its first frames are read, then a box's 13 digits typed five times into the
 * manual field as a hand-held reader types them, each key timed from its
 * keydown to the frame that shows it. Coded frame: the dialog closes at its first code,
 * so the trace runs from the camera's stream to the dialog's close (the
 * dialog's opening left out), and its busy time is given per 10 s of that;
 * the first scan, which fetches the reader, is left out. The noisy frame
 * again with the worker's script refused: the page reads in slices.
 */
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import type { Browser, Page } from 'playwright-core';

import { FRAME_HEIGHT, FRAME_WIDTH, cameraShowing, ean13, y4mFrame } from '../support/camera-codes';
import { startScriptServers } from '../support/script-servers';
import { benchmark, paintedRows, summary } from './measure';

const RUNS = Number(process.argv[2] ?? 5);
const WINDOW_MS = 10_000;
/** Frames read before the trace starts, so that it holds the reading's steady pace. */
const WARM_UP_MS = 2_000;
/** A box's code as a hand-held reader types it, a key every 20 ms. */
const TYPED = '3400930000120';
const KEY_INTERVAL_MS = 20;
/** The wait before each time the code is typed: the keys fall at every moment of the reading's cycle of about a second. */
const BURST_WAITS_MS = [0, 170, 340, 510, 680];
const KEYS = TYPED.length * BURST_WAITS_MS.length;
const LATE_KEY_MS = 50;

const LIST = 'app-medication-list';
const SCAN_BUTTON = `${LIST} button.scan-search`;
const DIALOG = 'app-barcode-scan-dialog';
const SCANNING = 'Placez le code-barres ou le carré DataMatrix de la boîte dans le cadre.';
// Paracétamol 500 mg of the demo catalogue: the code opens its record.
const CODE = ean13('3400930000120');

const servers = await startScriptServers();
const { launchBrowser, openClient, sessionStorageOf } = servers.client;

/** A camera showing grey noise: every pixel drawn at random, the same frame on every run. */
function noiseCamera(): { file: string; remove(): void } {
  const luma = Buffer.alloc(FRAME_WIDTH * FRAME_HEIGHT);
  let seed = 42;
  for (let at = 0; at < luma.length; at++) {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    luma[at] = seed >>> 24;
  }
  const folder = mkdtempSync(join(tmpdir(), 'korvel-camera-noise-'));
  const file = join(folder, 'noise.y4m');
  writeFileSync(file, y4mFrame(luma));
  return { file, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

interface Task {
  start: number;
  end: number;
}

/** The page's busy time in [from, to] (µs of the trace), and its longest task there, in ms. */
function taskFigures(tasks: Task[], from: number, to: number): { busyMs: number; longestMs: number } {
  let busy = 0;
  let longest = 0;
  for (const task of tasks) {
    if (task.end <= from || task.start >= to) continue;
    busy += Math.min(task.end, to) - Math.max(task.start, from);
    longest = Math.max(longest, task.end - task.start);
  }
  return { busyMs: busy / 1000, longestMs: longest / 1000 };
}

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args?: { name?: string; data?: { message?: string; frames?: { url?: string; processId?: number }[] } };
}

/**
 * The top-level tasks of the page's script thread (the renderer's main
 * thread of the client's frame) and the window between two time stamps the
 * page wrote.
 */
function pageTasks(trace: Buffer, origin: string, marks: [string, string]): { tasks: Task[]; from: number; to: number } {
  const events = (JSON.parse(trace.toString('utf8')) as { traceEvents: TraceEvent[] }).traceEvents;
  const pids = new Set<number>();
  for (const event of events) {
    for (const frame of event.args?.data?.frames ?? []) if (frame.url?.startsWith(origin) && frame.processId) pids.add(frame.processId);
  }
  const mainThreads = new Set(
    events.filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.args?.name === 'CrRendererMain' && pids.has(event.pid)).map((event) => `${event.pid}:${event.tid}`),
  );
  if (mainThreads.size === 0) throw new Error(`no renderer main thread of ${origin} in the trace`);
  const stamp = (message: string) => {
    const found = events.find((event) => event.name === 'TimeStamp' && event.args?.data?.message === message);
    if (!found) throw new Error(`the trace lacks the page's time stamp "${message}"`);
    return found.ts;
  };
  const tasks = events
    .filter((event) => event.name === 'RunTask' && event.ph === 'X' && mainThreads.has(`${event.pid}:${event.tid}`))
    .map((event) => ({ start: event.ts, end: event.ts + (event.dur ?? 0) }));
  return { tasks, from: stamp(marks[0]), to: stamp(marks[1]) };
}

const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'];

/**
 * Runs `body` under a trace and gives the page's tasks between the time
 * stamps "korvel-window-start" and "korvel-window-end", which the page
 * writes (`console.timeStamp`) while `body` runs.
 */
async function traced(browser: Browser, page: Page, origin: string, body: () => Promise<void>): Promise<{ busyMs: number; longestMs: number; windowMs: number }> {
  await browser.startTracing(page, { categories: CATEGORIES });
  let trace: Buffer;
  try {
    await body();
  } finally {
    trace = await browser.stopTracing();
  }
  const { tasks, from, to } = pageTasks(trace, origin, ['korvel-window-start', 'korvel-window-end']);
  return { ...taskFigures(tasks, from, to), windowMs: (to - from) / 1000 };
}

async function openPharmacy(browser: Browser): Promise<{ page: Page; origin: string; close(): Promise<void> }> {
  const session = await servers.controls.signIn('pharmacist');
  const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
  await client.page.setViewportSize({ width: 1440, height: 900 });
  await client.open('/pharmacy');
  await paintedRows(client.page, LIST, 'td.name', 'return true', null);
  return { page: client.page, origin: client.origin, close: () => client.close() };
}

async function waitForScanning(page: Page): Promise<void> {
  await page.waitForFunction(
    ({ dialog, text }) => document.querySelector(`${dialog} .status`)?.textContent?.includes(text) ?? false,
    { dialog: DIALOG, text: SCANNING },
    { timeout: 20_000 },
  );
}

/**
 * Types the code into the focused field time after time, as a hand-held
 * reader does (a key every 20 ms whatever the page does), with the waits of
 * BURST_WAITS_MS before each time; gives each key's time from its keydown to
 * the frame that shows it, as the page saw them. Nothing between the keys
 * waits for the page, so that they come at any moment of its readings.
 */
async function typedCodes(page: Page): Promise<number[]> {
  const count = KEYS;
  // Plain source: see measure.ts on functions handed to the page.
  await page.evaluate(`(() => {
    const input = document.activeElement;
    const keys = [];
    const shown = [];
    window.__korvelKeyTimes = shown;
    input.addEventListener('keydown', (event) => keys.push({ at: event.timeStamp, length: input.value.length + 1 }));
    const check = () => {
      while (keys.length > shown.length && input.value.length >= keys[shown.length].length) {
        const key = keys[shown.length];
        shown.push(null);
        const index = shown.length - 1;
        setTimeout(() => (shown[index] = performance.now() - key.at));
      }
      if (shown.length < ${count}) requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  })()`);
  for (const wait of BURST_WAITS_MS) {
    await new Promise((later) => setTimeout(later, wait));
    await page.keyboard.type(TYPED, { delay: KEY_INTERVAL_MS });
  }
  await page.waitForFunction(
    (wanted) => {
      const shown = (window as unknown as { __korvelKeyTimes: (number | null)[] }).__korvelKeyTimes;
      return shown.length === wanted && shown.every((time) => time !== null);
    },
    count,
  );
  const times = await page.evaluate(() => (window as unknown as { __korvelKeyTimes: number[] }).__korvelKeyTimes);
  await page.fill(`${DIALOG} input`, '');
  return times;
}

interface Figures {
  longest: number[];
  busyPer10s: number[];
  keyMedian: number[];
  keySlowest: number[];
  /** Keys shown more than 50 ms after their keydown, in each run. */
  keysLate: number[];
}

/** The dialog left open on a frame without a code: the 10 s trace, then the keys typed. */
async function readingWithoutCode(browser: Browser, runs: number, refusingWorker: boolean): Promise<Figures> {
  const figures: Figures = { longest: [], busyPer10s: [], keyMedian: [], keySlowest: [], keysLate: [] };
  const { page, origin, close } = await openPharmacy(browser);
  try {
    if (refusingWorker) await page.route(/\/worker-[^/]+\.js$/, (route) => route.abort('blockedbyclient'));
    for (let run = 0; run < runs; run++) {
      await page.click(SCAN_BUTTON);
      await waitForScanning(page);
      await page.waitForTimeout(WARM_UP_MS);
      const { busyMs, longestMs, windowMs } = await traced(browser, page, origin, async () => {
        await page.evaluate(() => console.timeStamp('korvel-window-start'));
        await page.waitForTimeout(WINDOW_MS);
        await page.evaluate(() => console.timeStamp('korvel-window-end'));
      });
      figures.longest.push(longestMs);
      figures.busyPer10s.push((busyMs / windowMs) * 10_000);

      const keys = await typedCodes(page);
      const sorted = [...keys].sort((a, b) => a - b);
      figures.keyMedian.push(sorted[Math.floor(sorted.length / 2)]!);
      figures.keySlowest.push(sorted.at(-1)!);
      figures.keysLate.push(keys.filter((time) => time > LATE_KEY_MS).length);

      await page.keyboard.press('Escape');
      await page.waitForSelector(DIALOG, { state: 'detached' });
    }
  } finally {
    await close();
  }
  return figures;
}

/**
 * Page source: marks the trace when the camera's stream comes and when the
 * scan dialog is gone.
 */
const CAMERA_TO_CLOSE = `(() => {
  const getUserMedia = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
  navigator.mediaDevices.getUserMedia = async (constraints) => {
    const stream = await getUserMedia(constraints);
    console.timeStamp('korvel-window-start');
    navigator.mediaDevices.getUserMedia = getUserMedia;
    return stream;
  };
  let seen = false;
  const removal = new MutationObserver(() => {
    if (document.querySelector(${JSON.stringify(DIALOG)})) seen = true;
    else if (seen) {
      console.timeStamp('korvel-window-end');
      removal.disconnect();
    }
  });
  removal.observe(document.body, { childList: true, subtree: true });
})()`;

/** One scan after the other of a box's code, each traced from the camera's stream to the dialog's close. */
async function readingACode(browser: Browser, runs: number): Promise<Pick<Figures, 'longest' | 'busyPer10s'> & { scanMs: number[] }> {
  const figures = { longest: [] as number[], busyPer10s: [] as number[], scanMs: [] as number[] };
  const { page, origin, close } = await openPharmacy(browser);
  try {
    // The first scan fetches the reader: left out.
    for (let run = -1; run < runs; run++) {
      const { busyMs, longestMs, windowMs } = await traced(browser, page, origin, async () => {
        await page.evaluate(CAMERA_TO_CLOSE);
        await page.click(SCAN_BUTTON);
        await page.waitForSelector(DIALOG);
        await page.waitForSelector(DIALOG, { state: 'detached', timeout: 20_000 });
      });
      if (run >= 0) {
        figures.longest.push(longestMs);
        figures.busyPer10s.push((busyMs / windowMs) * 10_000);
        figures.scanMs.push(windowMs);
      }
      // The code opens the medication's record: closed again for the next scan.
      const form = page.locator('app-medication-form');
      await form.waitFor();
      await page.keyboard.press('Escape');
      await form.waitFor({ state: 'detached' });
    }
  } finally {
    await close();
  }
  return figures;
}

/** A browser whose camera shows `file`, as the benchmarks run the client: the full browser, optimising compilers on. */
function cameraBrowser(file: string): Promise<Browser> {
  return launchBrowser({ camera: file, fullBrowser: true, optimisingCompilers: true });
}

await benchmark(servers, async () => {
  const noise = noiseCamera();
  const cameras = [
    { name: 'plain frame', file: await cameraShowing(), refusingWorker: false },
    { name: 'noisy frame', file: noise.file, refusingWorker: false },
    { name: "noisy frame, worker's script refused", file: noise.file, refusingWorker: true },
  ];
  const lines: string[] = [];
  try {
    for (const { name, file, refusingWorker } of cameras) {
      const browser = await cameraBrowser(file);
      try {
        const figures = await readingWithoutCode(browser, RUNS, refusingWorker);
        lines.push(
          summary(`${name}: longest task`, figures.longest),
          summary(`${name}: busy per 10 s`, figures.busyPer10s),
          summary(`${name}: a key's latency, median of ${KEYS}`, figures.keyMedian),
          summary(`${name}: a key's latency, slowest of ${KEYS}`, figures.keySlowest),
          `${name}: keys shown later than ${LATE_KEY_MS} ms: ${figures.keysLate.reduce((sum, late) => sum + late, 0)} of ${KEYS * RUNS}`,
        );
      } finally {
        await browser.close();
      }
    }
    const browser = await cameraBrowser(await cameraShowing(CODE));
    try {
      const figures = await readingACode(browser, RUNS);
      lines.push(
        summary('coded frame: longest task, camera to close', figures.longest),
        summary('coded frame: busy per 10 s, camera to close', figures.busyPer10s),
        summary('coded frame: camera to close', figures.scanMs),
      );
    } finally {
      await browser.close();
    }
  } finally {
    noise.remove();
  }
  for (const line of lines) console.log(line);
});
