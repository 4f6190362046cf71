/**
 * The two long records of the browser benchmarks timed in the program's own
 * window: WebKitGTK, with compositing as the program sets it, the window
 * maximised by a window manager (openbox) on a virtual 1440x900 X server.
 *
 *   a stay with 5,000 vital-sign sets: opened from the stay list to its
 *     table and charts painted, a pointer move over a chart and an arrow
 *     step to the tooltip painted, a resize to the charts redrawn;
 *   an invoice of 60 lines: opened from the invoice list to its first screen
 *     of lines and to its last line drawn, a key typed in its 60th line; in a
 *     new invoice, lines added up to the 60th, and a quantity typed in it to
 *     the estimate painted.
 *
 *     npx tsx tools/bench/window_pages.mts [BUILD_DIR] [runs]   (default: ./build, 7)
 *
 * The program is the launch probe: the shipped program with the client it
 * embeds, which runs in the page a script that times what it does with the
 * page's own clock, from the navigation, event or style change to the frame
 * after the page shows its effect. The records and the scripts are those of
 * the browser benchmarks (testing/browser/bench/long-records.ts). The
 * stand-in clinic server is started on the port the client was built to
 * call, which must be free. Prints the median of the runs with the fastest
 * and the slowest, as the browser benchmarks do.
 */
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  type InvoiceTimes,
  type StayTimes,
  invoiceFigures,
  invoiceOfLines,
  invoiceScript,
  stayFigures,
  stayScript,
  stayWithMostVitals,
} from '../../testing/browser/bench/long-records.ts';
import { startStandIn } from '../../testing/browser/support/stand-in-process.ts';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const build = resolve(process.argv[2] ?? join(root, 'build'));
const RUNS = Number(process.argv[3] ?? 7);
const VITALS = 5000;
const LINES = 60;
const SCREEN = { width: 1440, height: 900 };

/** Why the benchmark stops; what it started is stopped first. */
class Stop extends Error {}

function fail(message: string): never {
  throw new Stop(message);
}

const probe = join(build, 'src/platform/gtk/korvel_launch_probe');
const api = new URL(JSON.parse(readFileSync(join(root, 'build-settings.json'), 'utf8')).apiBaseUrl as string);
const missing = [
  !existsSync(probe) && `missing ${probe}: build the project first`,
  ...['Xvfb', 'openbox'].map((tool) => {
    try {
      execFileSync('which', [tool], { stdio: 'ignore' });
      return false;
    } catch {
      return `${tool} is missing: run scripts/install-deps.sh`;
    }
  }),
  api.hostname !== '127.0.0.1' && api.hostname !== 'localhost' && `not measured: the client was built for ${api.href} rather than a local stand-in`,
].filter(Boolean);
if (missing.length > 0) {
  console.error(missing.join('\n'));
  process.exit(1);
}

const scratch = mkdtempSync(join(tmpdir(), 'korvel-window-pages-'));
const started: ChildProcess[] = [];
let standIn: Awaited<ReturnType<typeof startStandIn>> | null = null;

/** Starts a helper that runs for the whole benchmark; it is stopped at the end. */
function helper(command: string, args: string[], env: NodeJS.ProcessEnv = process.env): ChildProcess {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  child.stdout!.resume();
  started.push(child);
  return child;
}

/** A virtual X server of its own (the display it chose, read from it) with openbox, which maximises the window. */
async function startScreen(): Promise<string> {
  const server = helper('Xvfb', ['-displayfd', '1', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp']);
  const display = await new Promise<string>((done, failed) => {
    let output = '';
    server.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes('\n')) done(`:${output.trim()}`);
    });
    server.once('exit', (code) => failed(new Stop(`Xvfb stopped at start (exit ${code})`)));
  });
  const ready = join(scratch, 'wm-ready');
  helper('openbox', ['--sm-disable', '--startup', `touch ${ready}`], { ...process.env, DISPLAY: display });
  const deadline = Date.now() + 30_000;
  while (!existsSync(ready)) {
    if (Date.now() > deadline) fail('openbox did not start');
    await new Promise((done) => setTimeout(done, 50));
  }
  return display;
}

/**
 * Runs the program signed in as `account` on `path`, with `script` timing
 * there, in a profile of its own; gives what the script measured.
 */
async function measureIn<T>(display: string, account: string, path: string, script: string): Promise<T> {
  const folder = join(scratch, account);
  const setup = join(folder, 'setup.js');
  const measure = join(folder, 'measure.js');
  execFileSync('mkdir', ['-p', folder]);
  writeFileSync(setup, execFileSync(process.execPath, ['--import', 'tsx', join(here, 'signed_in.mts'), api.origin, account, path], { cwd: root, encoding: 'utf8' }));
  writeFileSync(measure, script);
  const program = spawn(probe, ['--setup', setup, '--measure', measure], {
    env: { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(folder, 'data'), XDG_CACHE_HOME: join(folder, 'cache'), XDG_CONFIG_HOME: join(folder, 'config') },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let errors = '';
  program.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  program.stderr.on('data', (chunk: Buffer) => (errors += chunk.toString()));
  const timer = setTimeout(() => program.kill('SIGKILL'), 600_000);
  await new Promise((done) => program.once('exit', done));
  clearTimeout(timer);
  const line = output.split('\n').find((text) => text.startsWith('measured '));
  if (!line) fail(`nothing measured on ${path}:\n${output}${errors}`);
  return JSON.parse(line.slice('measured '.length)) as T;
}

try {
  process.env.SEED_VITALS = String(VITALS);
  process.env.SEED_MEDICATIONS = '200';
  // No session ends during the runs: a token refreshed mid-measure would time the refresh.
  process.env.ACCESS_TTL_SECONDS = '3600';
  standIn = await startStandIn(join(root, 'testing/clinic-server'), Number(api.port || 80)).catch((error: Error) =>
    fail(`the stand-in could not start on port ${api.port} (is another one running?)\n${error.message}`),
  );
  process.env.KORVEL_STAND_IN_URL = standIn.url;
  const { api: call } = await import('../../testing/browser/support/session.ts');
  const stay = await stayWithMostVitals(call);
  const invoice = await invoiceOfLines(call, LINES);

  const display = await startScreen();
  console.log(`the program's window, ${SCREEN.width}x${SCREEN.height}, maximised`);
  console.log(`a stay with ${stay.vitals} vital-sign sets`);
  console.log(stayFigures(await measureIn<StayTimes>(display, 'doctor', '/hospitalization/stays', stayScript(stay.id, RUNS))).join('\n'));
  console.log(`an invoice of ${LINES} lines`);
  console.log(invoiceFigures(await measureIn<InvoiceTimes>(display, 'admin', '/billing', invoiceScript(invoice.id, LINES, RUNS)), LINES).join('\n'));
} catch (error) {
  console.error(error instanceof Stop ? error.message : error);
  process.exitCode = 1;
} finally {
  for (const child of started.reverse()) child.kill();
  await standIn?.stop();
  rmSync(scratch, { recursive: true, force: true });
}
