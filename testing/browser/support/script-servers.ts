/**
 * What the screenshot and benchmark scripts start: the client as the last
 * "npm run build" left it, served on a free port, and a stand-in of their
 * own; the support modules read both addresses when they load, so a script
 * imports them after this.
 */
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { type StandInProcess, startStandIn } from './stand-in-process';
import { type StaticServer, serveStatic } from './static-server';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const APP_DIR = join(ROOT, 'dist/frontend/browser');

export interface ScriptServers {
  standIn: StandInProcess;
  app: StaticServer;
  close(): Promise<void>;
}

/** Seed switches (`SEED_APPOINTMENTS`…) set in `process.env` before the call reach the stand-in. */
export async function startScriptServers(): Promise<ScriptServers> {
  if (!existsSync(join(APP_DIR, 'index.html'))) {
    console.error(`missing build in ${APP_DIR}: run "npm run build" first`);
    process.exit(1);
  }
  const standIn = await startStandIn(join(ROOT, 'testing/clinic-server'));
  const app = await serveStatic(APP_DIR);
  process.env.KORVEL_STAND_IN_URL = standIn.url;
  process.env.KORVEL_APP_URL = app.url;
  return {
    standIn,
    app,
    close: async () => {
      await Promise.all([app.close(), standIn.stop()]);
    },
  };
}
