/**
 * Opening the built client in Chromium for a test: a fresh browser context
 * per client, local storage set before the first page, the system languages
 * the test wants, and the clinic server's address routed to the stand-in.
 *
 * The client is built with the API base of build-settings.json
 * ("http://127.0.0.1:8000/api/v1"). Rather than building it again for each
 * run or needing port 8000 free, the context forwards every request for that
 * origin to the stand-in's own port: the page, its headers and its requests
 * stay exactly those of the shipped client.
 */
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync, symlinkSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';

import type { Browser, BrowserContext, Page, Request } from 'playwright-core';

import { type CameraWatchOptions, watchCamera } from './camera-watch';
import { addClientScript, nameClient, seedLocalStorage } from './client-scripts';
import { type BridgeAnswer, installFakeBridge } from './fake-bridge';
import { NOTICE_LOG_SCRIPT } from './notice-log';
import { type ApiProxy, proxySwitches, startApiProxy } from './api-proxy';
import { STAND_IN_URL, type DemoSession } from './stand-in';

const settings = JSON.parse(readFileSync(new URL('../../../build-settings.json', import.meta.url), 'utf8')) as {
  apiBaseUrl: string;
};

// Playwright loaded as the CommonJS package it is: imported as a module, Node
// first reads the package through for the names it exports, about half a
// second of processor time in every test process.
const { chromium } = createRequire(import.meta.url)('playwright-core') as typeof import('playwright-core');

export const API_BASE = settings.apiBaseUrl.replace(/\/+$/, '');
export const API_ORIGIN = new URL(API_BASE).origin;
export const APP_URL = process.env.KORVEL_APP_URL ?? '';
export const HARNESS_URL = process.env.KORVEL_HARNESS_URL ?? '';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/*
 * A test's page lives a few seconds, and most of what its script does runs a
 * handful of times: starting the client, drawing one screen. V8's optimising
 * compilers (Maglev, then Turbofan) still compile the hottest of it on every
 * page load, which cost about a third of the renderer's processor time per
 * load, far more than the optimised code won back. The interpreter and the
 * baseline compiler run the same script with the same results. A page that
 * decodes a camera's frames in its script (the scan tests) or a benchmark,
 * which measures the client as users run it, keeps them.
 */
const SHORT_LIVED_PAGE_JS_FLAGS = '--js-flags=--no-maglev --no-opt';

export interface BrowserOptions {
  /**
   * A video file, .y4m or .mjpeg, that every page's camera shows in a loop,
   * with camera access granted without asking. Chromium takes it at launch.
   */
  camera?: string;
  /** "denied": the camera is there but every request for it is refused, as when the user said no. */
  cameraAccess?: CameraAccess;
  /** V8's optimising compilers on, as in the shipped client: for timing the page (benchmarks); with a camera, always. */
  optimisingCompilers?: boolean;
  /**
   * Chromium's full browser rather than its headless shell, which draws the
   * same pages for about half the processor time but has no PDF viewer: a
   * PDF sent to a tab is downloaded from its address instead (see
   * pdf-tab.ts). The benchmarks time the client in the full browser, as
   * users run it. A camera whose access is denied gets it too: the shell
   * leaves that request unanswered instead of refusing it.
   */
  fullBrowser?: boolean;
}

export type CameraAccess = 'granted' | 'denied';

/** The full path of a camera's video file, once it is known to be one. */
function cameraFile(file: string): string {
  const path = resolve(file);
  if (!['.y4m', '.mjpeg'].includes(extname(path).toLowerCase())) {
    throw new Error(`a camera file is a .y4m or .mjpeg video, not ${file}`);
  }
  if (!existsSync(path)) throw new Error(`no camera file at ${path}`);
  return path;
}

/** Chromium's switches for a fake camera that plays `file`. */
function cameraArgs(file: string, access: CameraAccess): string[] {
  // Without the fake prompt, which says yes, and without a grant, headless
  // Chromium turns a request down.
  return [
    '--use-fake-device-for-media-stream',
    ...(access === 'granted' ? ['--use-fake-ui-for-media-stream'] : []),
    `--use-file-for-fake-video-capture=${cameraFile(file)}`,
  ];
}

/** The process's one proxy in front of the stand-in, shared by its browsers. */
let proxy: Promise<ApiProxy> | undefined;

/**
 * Debian's Chromium, its headless shell unless asked otherwise; no browser is
 * ever downloaded. Playwright starts it with
 * a fresh user data folder of its own and removes it on close, and every
 * client gets a new context, so no storage leaks from one test to the next.
 */
export async function launchBrowser(options: BrowserOptions = {}): Promise<Browser> {
  proxy ??= startApiProxy(API_ORIGIN, STAND_IN_URL);
  const args = [
    ...CHROMIUM_ARGS,
    ...(options.optimisingCompilers || options.camera ? [] : [SHORT_LIVED_PAGE_JS_FLAGS]),
    ...proxySwitches((await proxy).port, [APP_URL, HARNESS_URL].filter(Boolean)),
    ...(options.camera ? cameraArgs(options.camera, options.cameraAccess ?? 'granted') : []),
  ];
  const full = options.fullBrowser || options.cameraAccess === 'denied';
  return chromium.launch({ executablePath: full ? '/usr/bin/chromium' : '/usr/bin/chromium-headless-shell', headless: true, args });
}

export interface ClientOptions {
  /** The shipped client (default) or the harness build, which adds `window.korvelHarness`. */
  build?: 'app' | 'harness';
  /** What `navigator.languages` reports; Chromium's own list when absent. */
  languages?: string[];
  /** Local storage of the client's origin before its first page. */
  storage?: Record<string, string>;
  /** Installs the fake desktop bridge with these answers. */
  bridge?: Record<string, BridgeAnswer>;
  /** The time zone the page lives in ("Africa/Dakar", "Asia/Tokyo"); the machine's when absent. */
  timeZone?: string;
  /** The page's clock starts at this instant before the first page, and flows from there. */
  clock?: Date;
  /**
   * A video file (.y4m or .mjpeg) that the page's camera shows. Chromium takes
   * the camera at launch, so the client then runs in a camera browser kept for
   * the browser passed in (see `cameraBrowser`), which is itself left alone.
   */
  camera?: string;
  /** "denied": the page's requests for that camera are refused. */
  cameraAccess?: CameraAccess;
  /** Records the page's camera streams (see camera-watch.ts), and holds each request back when asked. */
  cameraWatch?: CameraWatchOptions;
}

export interface Client {
  context: BrowserContext;
  page: Page;
  origin: string;
  /** Every request the page made, in order, with the headers Chromium sent. */
  requests: Request[];
  /** Opens an in-app address and waits until the client has settled there. */
  open(path: string): Promise<void>;
  /** The page's address without its origin, "/login?returnUrl=…". */
  path(): string;
  storage(): Promise<Record<string, string>>;
  close(): Promise<void>;
}

export const SESSION_KEYS = ['clinic_access_token', 'clinic_refresh_token', 'clinic_user'];

/** Which of the session's local-storage keys the client holds now: none once signed out. */
export async function sessionKeys(client: Client): Promise<string[]> {
  const storage = await client.storage();
  return SESSION_KEYS.filter((key) => key in storage);
}

/** The three local-storage keys of a signed-in session. */
export function sessionStorageOf(session: DemoSession, user: Partial<DemoSession['user']> = {}): Record<string, string> {
  return {
    clinic_access_token: session.access,
    clinic_refresh_token: session.refresh,
    clinic_user: JSON.stringify({ ...session.user, ...user }),
  };
}

export async function openClient(browser: Browser, options: ClientOptions = {}): Promise<Client> {
  if (!options.camera) return openContext(browser, options);
  const camera = await cameraBrowser(browser, options.camera, options.cameraAccess ?? 'granted');
  try {
    const client = await openContext(camera.browser, options);
    return {
      ...client,
      async close() {
        await client.close();
        await camera.release();
      },
    };
  } catch (error) {
    await camera.browser.close();
    throw error;
  }
}

/*
 * Chromium takes its fake camera's file at launch, so a client with a camera
 * runs in a browser launched for it. Rather than one launch per client (a
 * browser start, about 0.8 s of processor time), a camera browser is kept
 * for the next camera client of the same browser: its camera plays a link
 * that is pointed at each client's video before the client opens, and
 * Chromium opens that file anew each time a page starts the camera. A camera
 * client opened while another is still open gets a browser of its own. The
 * kept ones close with the browser they were kept for.
 */
interface CameraBrowser {
  browser: Browser;
  /** Where the camera's file is: a link to the video it shows. */
  link: string;
}

const keptCameras = new WeakMap<Browser, Map<string, CameraBrowser[]>>();

async function cameraBrowser(
  browser: Browser,
  file: string,
  access: CameraAccess,
): Promise<{ browser: Browser; release(): Promise<void> }> {
  const video = cameraFile(file);
  const key = `${access} ${extname(video).toLowerCase()}`;
  let kept = keptCameras.get(browser);
  if (!kept) {
    const byKey = new Map<string, CameraBrowser[]>();
    keptCameras.set(browser, byKey);
    browser.once('disconnected', () => {
      for (const camera of [...byKey.values()].flat()) void camera.browser.close().catch(() => undefined);
    });
    kept = byKey;
  }
  let camera = kept.get(key)?.pop();
  if (camera) {
    pointLink(camera.link, video);
  } else {
    const folder = mkdtempSync(join(tmpdir(), 'korvel-camera-link-'));
    const link = join(folder, `camera${extname(video).toLowerCase()}`);
    pointLink(link, video);
    const own = await launchBrowser({ camera: link, cameraAccess: access }).catch((error: unknown) => {
      rmSync(folder, { recursive: true, force: true });
      throw error;
    });
    own.once('disconnected', () => rmSync(folder, { recursive: true, force: true }));
    camera = { browser: own, link };
  }
  const taken = camera;
  return {
    browser: taken.browser,
    async release() {
      if (browser.isConnected() && taken.browser.isConnected()) kept.set(key, [...(kept.get(key) ?? []), taken]);
      else await taken.browser.close();
    },
  };
}

/** Points `link` at `video` in one step, so Chromium never finds it missing or half made. */
function pointLink(link: string, video: string): void {
  const next = `${link}.next`;
  rmSync(next, { force: true });
  symlinkSync(video, next);
  renameSync(next, link);
}

async function openContext(browser: Browser, options: ClientOptions): Promise<Client> {
  const origin = options.build === 'harness' ? HARNESS_URL : APP_URL;
  if (!origin) throw new Error('the client URLs are not set: run the browser tests with "npm run test:browser"');

  const key = reuseKey(options);
  const kept = key !== null ? takeParked(browser, key) : undefined;
  if (kept && options.clock) {
    // The kept context's clock flows on from its last client: it starts again
    // at this client's instant, flowing, as a new one would.
    await kept.context.clock.resume();
    await kept.context.clock.setSystemTime(options.clock);
  }
  const { context, page } = kept ?? (await freshContext(browser, options));
  if (options.languages || options.bridge) {
    const named = await nameClient(context, origin);
    if (options.languages) await addClientScript(context, named, languagesScript(options.languages));
    if (options.bridge) await installFakeBridge(context, named, options.bridge);
  }
  if (options.storage) await seedLocalStorage(context, origin, options.storage);

  const requests: Request[] = [];
  page.on('request', (request) => requests.push(request));
  trackRequests(page);
  const waitForHarness = options.build === 'harness';
  let closed = false;

  return {
    context,
    page,
    origin,
    requests,
    async open(path: string) {
      await page.goto(`${origin}${path}`);
      await settle(page, waitForHarness);
    },
    path() {
      const url = new URL(page.url());
      return `${url.pathname}${url.search}`;
    },
    storage() {
      return page.evaluate(() => ({ ...localStorage }));
    },
    async close() {
      if (closed) return;
      closed = true;
      if (key === null || !(await park(browser, key, context, page, options.clock !== undefined))) await context.close();
    },
  };
}

/** What makes `navigator.languages` report `languages`, as page source. */
function languagesScript(languages: string[]): string {
  // Plain source: functions handed to the page would carry the helpers that
  // the TypeScript loader adds around them, which the page does not have.
  const list = JSON.stringify(languages);
  return `Object.defineProperty(Navigator.prototype, 'languages', { get: () => Object.freeze(${list}) });
    Object.defineProperty(Navigator.prototype, 'language', { get: () => ${list}[0] });`;
}

/** A new context with what lives in it for good: zone, camera watch, clock. */
async function freshContext(browser: Browser, options: ClientOptions): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({
    reducedMotion: 'reduce',
    ...(options.timeZone ? { timezoneId: options.timeZone } : {}),
    ...(options.camera && options.cameraAccess !== 'denied' ? { permissions: ['camera'] } : {}),
  });
  await context.addInitScript({ content: NOTICE_LOG_SCRIPT });
  if (options.cameraWatch) {
    await watchCamera(context, options.cameraWatch);
  }
  if (options.clock) {
    await context.clock.install({ time: options.clock });
  }
  return { context, page: await context.newPage() };
}

/*
 * A closed client's context is cleaned and kept for the browser's next client
 * with the same settings. A new context costs Chromium a renderer process
 * started cold, seconds of processor time per client, which makes most of a
 * test's cost on a small machine; a kept one costs a page load. Only contexts
 * whose lasting settings are the zone and a clock asked for in the options
 * are kept (the clock is set to the next client's instant): a camera, or a
 * clock a test installed itself stay in a context for good. The languages and
 * a fake bridge act only for the client that asked for them (see
 * client-scripts.ts).
 */
const parked = new WeakMap<Browser, Map<string, { context: BrowserContext; page: Page }[]>>();

function reuseKey(options: ClientOptions): string | null {
  if (process.env.KORVEL_BROWSER_FRESH_CONTEXTS === '1') return null;
  if (options.camera || options.cameraWatch) return null;
  return JSON.stringify([options.timeZone ?? null, options.clock !== undefined]);
}

function takeParked(browser: Browser, key: string): { context: BrowserContext; page: Page } | undefined {
  return parked.get(browser)?.get(key)?.pop();
}

// What a test may have hung on the page or the context; the next client starts without it.
const PAGE_EVENTS = ['request', 'requestfinished', 'requestfailed', 'response', 'dialog', 'console', 'pageerror', 'popup', 'download', 'framenavigated', 'load', 'domcontentloaded'] as const;
const CONTEXT_EVENTS = ['page', 'request', 'requestfinished', 'requestfailed', 'response', 'console', 'dialog'] as const;
const VIEWPORT = { width: 1280, height: 720 };
const ACTION_TIMEOUT_MS = 30_000;

/** Cleans a closed client's context for the next one; false when it cannot be (a test's own clock installed, the page gone). */
async function park(browser: Browser, key: string, context: BrowserContext, page: Page, clock: boolean): Promise<boolean> {
  try {
    if (page.isClosed()) return false;
    // A clock the test installed itself stays in the context's pages for good.
    if (!clock && (await page.evaluate(() => '__pwClock' in globalThis))) return false;
    for (const other of context.pages()) if (other !== page) await other.close();
    for (const event of PAGE_EVENTS) page.removeAllListeners(event);
    for (const event of CONTEXT_EVENTS) context.removeAllListeners(event);
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    await context.unrouteAll({ behavior: 'ignoreErrors' });
    await page.goto('about:blank');
    const session = await context.newCDPSession(page);
    for (const origin of [APP_URL, HARNESS_URL].filter((url) => url !== '')) {
      await session.send('Storage.clearDataForOrigin', { origin, storageTypes: 'all' });
    }
    await session.detach();
    await context.clearCookies();
    await context.clearPermissions();
    await page.setViewportSize(VIEWPORT);
    page.setDefaultTimeout(ACTION_TIMEOUT_MS);
    page.setDefaultNavigationTimeout(ACTION_TIMEOUT_MS);
    const byKey = parked.get(browser) ?? new Map<string, { context: BrowserContext; page: Page }[]>();
    parked.set(browser, byKey);
    byKey.set(key, [...(byKey.get(key) ?? []), { context, page }]);
    return true;
  } catch {
    return false;
  }
}

/** Requests a page has started and not yet seen end, for pages opened here. */
const inFlight = new WeakMap<Page, Set<Request>>();

function trackRequests(page: Page): void {
  const pending = new Set<Request>();
  inFlight.set(page, pending);
  page.on('request', (request) => pending.add(request));
  page.on('requestfinished', (request) => pending.delete(request));
  page.on('requestfailed', (request) => pending.delete(request));
}

// How long a page must make no request before it counts as settled: the
// client starts the next request (a list after the account, images after the
// rows) well within this, even on a busy machine.
const QUIET_MS = 250;

/**
 * Resolves once `page` has had no request in flight for QUIET_MS; network
 * idle for pages not opened here. Unlike Playwright's "networkidle", which
 * holds once the page has been idle after its load, this looks at the
 * requests of now: what an action set going has been fetched by then.
 */
export async function networkQuiet(page: Page): Promise<void> {
  const pending = inFlight.get(page);
  if (!pending) {
    await page.waitForLoadState('networkidle');
    return;
  }
  let quietSince = Date.now();
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    if (pending.size > 0) quietSince = Date.now();
    else if (Date.now() - quietSince >= QUIET_MS) return;
    await new Promise((later) => setTimeout(later, 25));
  }
  throw new Error(`the page kept requests open for 30 s: ${[...pending].map((request) => request.url()).join(', ')}`);
}

/**
 * Waits until the first screen is up: a page component rendered (its heading,
 * or the alert a record page shows alone when its record cannot be read), the
 * harness handle when asked, its requests done and its fonts loaded.
 */
export async function settle(page: Page, harness = false): Promise<void> {
  await page.waitForFunction(() => document.querySelector('app-root')?.querySelector('h1, [role="alert"]') !== null);
  if (harness) await page.waitForFunction(() => 'korvelHarness' in window);
  await page.waitForLoadState('load');
  await networkQuiet(page);
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
}

/** Runs `body` on the client `opened` gives and closes the client after, whatever `body` did. */
export async function closing<C extends Pick<Client, 'close'>, T>(opened: C | Promise<C>, body: (client: C) => Promise<T>): Promise<T> {
  const client = await opened;
  try {
    return await body(client);
  } finally {
    await client.close();
  }
}
