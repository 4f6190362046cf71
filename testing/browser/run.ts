/**
 * Browser tests of the built client against the stand-in clinic server.
 * Starts the stand-in on a free port, serves the shipped build and the test
 * harness build each on a free loopback port, then runs the test files one
 * after the other (they share the stand-in's state) with node's test runner.
 */
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startStandIn } from './support/stand-in-process';
import { serveStatic } from './support/static-server';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const appDir = join(root, 'dist/frontend/browser');
const harnessDir = join(root, 'dist/browser-harness/browser');
const standInDir = join(root, 'testing/clinic-server');

for (const dir of [appDir, harnessDir]) {
  if (!existsSync(join(dir, 'index.html'))) {
    console.error(`missing build in ${dir}: run "npm run test:browser", which builds it first`);
    process.exit(1);
  }
}
if (!existsSync(join(standInDir, 'node_modules'))) {
  const install = spawnSync('npm', ['--prefix', standInDir, 'ci', '--no-audit', '--no-fund'], { stdio: 'inherit' });
  if (install.status !== 0) process.exit(install.status ?? 1);
}

const only = process.argv.slice(2);
const files = readdirSync(join(here, 'tests'))
  .filter((name) => name.endsWith('.test.ts'))
  .filter((name) => only.length === 0 || only.some((fragment) => name.includes(fragment)))
  .sort()
  .map((name) => join(here, 'tests', name));

const standIn = await startStandIn(standInDir);
const app = await serveStatic(appDir);
const harness = await serveStatic(harnessDir);

let code = 1;
try {
  const child = spawn(
    process.execPath,
    [
      '--import',
      'tsx',
      '--test',
      '--test-concurrency=1',
      // Bounds a whole file (each runs in its own process): the longest hold
      // dozens of cases, so this is a guard against a hang, not a pace.
      '--test-timeout=600000',
      '--test-reporter=spec',
      '--test-reporter-destination=stdout',
      `--test-reporter=${join(here, 'support/summary-reporter.mjs')}`,
      '--test-reporter-destination=stdout',
      ...files,
    ],
    {
      cwd: root,
      stdio: 'inherit',
      env: {
        ...process.env,
        KORVEL_STAND_IN_URL: standIn.url,
        KORVEL_APP_URL: app.url,
        KORVEL_HARNESS_URL: harness.url,
      },
    },
  );
  code = await new Promise<number>((done) => child.once('exit', (exit) => done(exit ?? 1)));
} finally {
  await Promise.all([app.close(), harness.close(), standIn.stop()]);
}
process.exit(code);
