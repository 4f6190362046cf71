/**
 * What the screenshot and benchmark scripts start: the client as the last
 * "npm run build" left it (or the test harness), served on a free port, and
 * a stand-in of their own; the support modules read both addresses when they
 * load, so a script imports them after this, or takes them from `support`.
 */
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import type { Browser } from 'playwright-core';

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
type DemoSession = Parameters<ClientModule['sessionStorageOf']>[0];
type Client = Awaited<ReturnType<ClientModule['openClient']>>;
type StandInControls = (typeof import('./stand-in'))['standIn'];

export interface ScriptServers {
  standIn: StandInProcess;
  app: StaticServer;
  /** support/client and the stand-in's controls, loaded once both addresses are set. */
  client: ClientModule;
  controls: StandInControls;
  /** A client signed in with `session`, in French, at `size`, showing `path`: where each benchmark starts. */
  openSignedIn(browser: Browser, session: DemoSession, path: string, size?: { width: number; height: number }): Promise<Client>;
  close(): Promise<void>;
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
