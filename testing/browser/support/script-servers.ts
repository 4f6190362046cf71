/**
 * What the screenshot and benchmark scripts start: the client as the last
 * "npm run build" left it (or the test harness), served on a free port, and
 * a stand-in of their own; the support modules read both addresses when they
 * load, so a script imports them after this, or takes them from `support`.
 */
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import type { Browser, Page } from 'playwright-core';

import { type StandInProcess, startStandIn } from './stand-in-process';
import { type StaticServer, serveStatic } from './static-server';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

/** The widths the screenshots are taken at. */
export const VIEWPORTS = [
  { name: 'desktop', width: 1440, height: 900 },
  { name: 'handset', width: 390, height: 844 },
] as const;

/** The folder given as the script's first argument, else screenshots/out (git-ignored); made if missing. */
export function outputFolder(): string {
  const folder = resolve(process.argv[2] ?? join(ROOT, 'testing/browser/screenshots/out'));
  mkdirSync(folder, { recursive: true });
  return folder;
}

type ClientModule = typeof import('./client');
type ClientOptions = import('./client').ClientOptions;
type DemoSession = Parameters<ClientModule['sessionStorageOf']>[0];
type Client = Awaited<ReturnType<ClientModule['openClient']>>;
type StandInControls = (typeof import('./stand-in'))['standIn'];

export interface ScriptServers {
  standIn: StandInProcess;
  app: StaticServer;
  /** support/client and the stand-in's controls, loaded once both addresses are set. */
  client: ClientModule;
  controls: StandInControls;
  /** The stand-in's API called as the holder of `access`, answering in `lang` when given. */
  api(access: string, lang?: string): StandInApi;
  /** A client signed in with `session`, in French, at `size`, showing `path`: where each benchmark starts. */
  openSignedIn(browser: Browser, session: DemoSession, path: string, size?: { width: number; height: number }): Promise<Client>;
  close(): Promise<void>;
}

/** Calls of a script to the stand-in's API; a refusal throws with its status and body. */
export interface StandInApi {
  json<T>(method: string, path: string, body?: unknown): Promise<T>;
  /** A document's bytes (a PDF). */
  bytes(path: string): Promise<Uint8Array>;
}

interface Served {
  /** The build to serve, below the repository. */
  dir: string;
  /** The variable the support modules read its address from. */
  env: string;
  /** How to make it when it is missing. */
  how: string;
}

const APP: Served = { dir: 'dist/frontend/browser', env: 'KORVEL_APP_URL', how: 'npm run build' };
/** The test harness build, for scripts that drive a component alone. */
export const HARNESS: Served = { dir: 'dist/browser-harness/browser', env: 'KORVEL_HARNESS_URL', how: 'npx ng build --configuration browser-test' };

/** Seed switches (`SEED_APPOINTMENTS`…) set in `process.env` before the call reach the stand-in. */
export async function startScriptServers(served: Served = APP): Promise<ScriptServers> {
  const dir = join(ROOT, served.dir);
  if (!existsSync(join(dir, 'index.html'))) {
    console.error(`missing build in ${dir}: run "${served.how}" first`);
    process.exit(1);
  }
  const standIn = await startStandIn(join(ROOT, 'testing/clinic-server'));
  const app = await serveStatic(dir);
  process.env.KORVEL_STAND_IN_URL = standIn.url;
  process.env[served.env] = app.url;
  const client = await import('./client');
  const { standIn: controls } = await import('./stand-in');
  return {
    standIn,
    app,
    client,
    controls,
    api: (access, lang) => {
      const send = async (method: string, path: string, body?: unknown): Promise<Response> => {
        const response = await fetch(`${standIn.url}/api/v1${path}`, {
          method,
          headers: {
            authorization: `Bearer ${access}`,
            ...(lang ? { 'accept-language': lang } : {}),
            ...(body ? { 'content-type': 'application/json' } : {}),
          },
          body: body ? JSON.stringify(body) : undefined,
        });
        if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${await response.text()}`);
        return response;
      };
      return {
        json: async (method, path, body) => (await (await send(method, path, body)).json()) as never,
        bytes: async (path) => new Uint8Array(await (await send('GET', path)).arrayBuffer()),
      };
    },
    openSignedIn: async (browser, session, path, size = VIEWPORTS[0]) => {
      const opened = await client.openClient(browser, { storage: { clinic_language: 'fr', ...client.sessionStorageOf(session) } });
      await opened.page.setViewportSize({ width: size.width, height: size.height });
      await opened.open(path);
      return opened;
    },
    close: async () => {
      await Promise.all([app.close(), standIn.stop()]);
    },
  };
}

/** One screenshot of a client of its own, opened for it and closed after. */
export interface Shot {
  /** The file's name, without the folder and ".png". */
  name: string;
  /** Local storage before the first page: the language, the session… */
  storage: Record<string, string>;
  size: { width: number; height: number };
  path: string;
  /** The page's time zone and clock, for a script that pins the day. */
  clock?: Pick<ClientOptions, 'timeZone' | 'clock'>;
  /** Each wait's limit, for the slow pages of a loaded machine. */
  timeout?: number;
  /** What the page shows once it is ready: a selector, or a wait of its own. */
  ready?: string | ((page: Page) => Promise<void>);
  /** The steps that bring the page to the state shown. */
  after?: (page: Page) => Promise<void>;
  /** How long the dialog, ripple and drawer animations are given to end. */
  pause?: number;
  fullPage?: boolean;
}

/** Where a screenshot script writes its PNG files, and the list of them it prints at the end. */
export class Screenshots {
  readonly folder = outputFolder();
  readonly written: string[] = [];
  private clock: Shot['clock'];

  constructor(private readonly servers: Pick<ScriptServers, 'client' | 'controls'>) {}

  /**
   * Resets the stand-in around `instant` in `timeZone` and opens every later
   * client on that clock, so that each run shows the same day.
   */
  async pinClock(instant: string, timeZone: string): Promise<void> {
    await this.servers.controls.resetAt(instant, timeZone);
    this.clock = { timeZone, clock: new Date(instant) };
  }

  /** Writes what `page` shows to `name`.png. */
  async take(page: Page, name: string, fullPage = false): Promise<void> {
    const file = join(this.folder, `${name}.png`);
    await page.screenshot({ path: file, fullPage });
    this.written.push(file);
  }

  /** Opens a client as `shot` says, brings it to its state and takes it. */
  shoot(browser: Browser, shot: Shot): Promise<void> {
    return this.visit(browser, shot, async (page) => {
      if (typeof shot.ready === 'string') await page.waitForSelector(shot.ready);
      else await shot.ready?.(page);
      await shot.after?.(page);
      await page.waitForTimeout(shot.pause ?? 500);
      await this.take(page, shot.name, shot.fullPage);
    });
  }

  /** Opens a client at `opening.path` for `body`, a series of shots along one visit, and closes it after. */
  async visit(browser: Browser, opening: Pick<Shot, 'storage' | 'size' | 'path' | 'clock' | 'timeout'>, body: (page: Page, client: Client) => Promise<void>): Promise<void> {
    const client = await this.servers.client.openClient(browser, { storage: opening.storage, ...this.clock, ...opening.clock });
    try {
      const page = client.page;
      if (opening.timeout) page.setDefaultTimeout(opening.timeout);
      await page.setViewportSize({ width: opening.size.width, height: opening.size.height });
      await client.open(opening.path);
      await body(page, client);
    } finally {
      await client.close();
    }
  }

  /**
   * The shots of one language at one width, each by a demo account signed in
   * afresh (a long run outlives an access token, and a refresh token serves
   * once), each named `lang`-`width`-`name`; `common` holds what they share.
   */
  signedIn(
    browser: Browser,
    lang: string,
    viewport: (typeof VIEWPORTS)[number],
    common: Pick<Shot, 'pause'> = {},
  ): (name: string, who: string, path: string, ready: string, after?: (page: Page) => Promise<void>) => Promise<void> {
    const { client, controls } = this.servers;
    return async (name, who, path, ready, after) =>
      this.shoot(browser, {
        ...common,
        name: `${lang}-${viewport.name}-${name}`,
        storage: { clinic_language: lang, ...client.sessionStorageOf(await controls.signIn(who)) },
        size: viewport,
        path,
        ready,
        after,
      });
  }

  /**
   * Writes `bytes` to `name`.pdf and renders it with pdftoppm at `resolution`
   * dots an inch: every page (`name`-1.png…), the first alone, or the first
   * alone as `name`.png.
   */
  pdf(bytes: Uint8Array, name: string, resolution: number, pages: 'all' | 'first' | 'single' = 'all'): void {
    const prefix = join(this.folder, name);
    writeFileSync(`${prefix}.pdf`, bytes);
    const only = { all: [], first: ['-f', '1', '-l', '1'], single: ['-singlefile'] }[pages];
    execFileSync('pdftoppm', ['-png', '-r', String(resolution), ...only, `${prefix}.pdf`, prefix]);
    this.written.push(`${prefix}${{ all: '-*', first: '-1', single: '' }[pages]}.png`);
  }

  /** Prints the files written, below the repository where they are. */
  report(): void {
    console.log(this.written.map((file) => (file.startsWith(ROOT) ? file.slice(ROOT.length + 1) : file)).join('\n'));
  }
}
