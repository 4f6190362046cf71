/**
 * Browser tests of the built client against the stand-in clinic server.
 *
 * The test files run in parallel workers, so the run lasts about as long as
 * its slowest file rather than the sum of them. Each worker has a stand-in of
 * its own (its own process on its own port), reset before every file, so no
 * file sees another's data or depends on the order. The two builds are only
 * read: one static server for each serves every worker.
 *
 * A file's output is printed in one block, under its name, once it ends;
 * the last line sums up the files: "N passed, N failed". A file that failed
 * runs once more at the end, alone; when it then passes, it is named with
 * what failed the first time, and only a file that fails twice fails the run.
 *
 *     tsx testing/browser/run.ts [name fragment…]
 *
 * KORVEL_BROWSER_WORKERS sets the number of workers (by default one per core,
 * at least two, at most one per file).
 */
import { type ChildProcess, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { compileTests } from '../compiled-tests.mts';
import { type StandInProcess, startStandIn } from './support/stand-in-process';
import { serveStatic } from './support/static-server';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const appDir = join(root, 'dist/frontend/browser');
const harnessDir = join(root, 'dist/browser-harness/browser');
const standInDir = join(root, 'testing/clinic-server');
// How long each file took last time, so that the longest start first.
const durationsFile = join(root, 'node_modules/.cache/korvel-browser-durations.json');
// Where no run was timed yet (a fresh clone, a CI machine), the times of a
// full run kept with the tests: in name order instead, the longest files
// started among the last and kept the run going long after the others.
const typicalDurationsFile = join(here, 'file-durations.json');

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

interface Tally {
  passed: number;
  failed: number;
  skipped: number;
}

/** When a file's first top-level test began, its last one ended and its report closed (ms since the epoch). */
interface FileTimes {
  firstBegun: number | null;
  lastEnded: number | null;
  reportClosed: number;
}

interface FileResult extends Tally {
  file: string;
  seconds: number;
  output: string;
  /** When the file was run again: its first, failed run. */
  firstRun?: FileResult;
}

const only = process.argv.slice(2);
const lastDurations = readDurations();
const allFiles = readdirSync(join(here, 'tests')).filter((name) => name.endsWith('.test.ts'));
const files = allFiles
  .filter((name) => only.length === 0 || only.some((fragment) => name.includes(fragment)))
  .map((name) => join(here, 'tests', name))
  // Longest first, and a file not timed yet before all: a long file started
  // last would keep the run going after the others are done.
  .sort((a, b) => (lastDurations[name(b)] ?? Infinity) - (lastDurations[name(a)] ?? Infinity) || a.localeCompare(b));

// Files that measure the page against the wall clock: the update prompt's
// 3 s, 8 s and 30 s, and the spoken help's pace at 1× and 1.5× (a recording
// plays in real time; on a loaded machine the audio falls behind).
const ALONE = ['tests/updater.test.ts', 'tests/help.test.ts'];
// How long one file may run before it counts as hung and is stopped.
const FILE_TIMEOUT_MS = 20 * 60_000;
// A file that spends longer than this outside its tests (starting, its first
// and last hooks, ending) says where: normally it is a second or two.
const OUTSIDE_NOTED_S = 10;
// KORVEL_BROWSER_RUN_AGAIN=0 keeps a failed file's first verdict (when hunting an intermittent failure).
const RUN_AGAIN = process.env.KORVEL_BROWSER_RUN_AGAIN !== '0';
const workers = workerCount(files.length);
const reports = mkdtempSync(join(tmpdir(), 'korvel-browser-'));
const running = new Set<ChildProcess>();
const standIns: StandInProcess[] = [];
const started = Date.now();

const compiled = await compileTests(files, join(root, 'dist/browser-tests'));
const app = await serveStatic(appDir);
const harness = await serveStatic(harnessDir);

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    stopping = true;
    for (const child of running) child.kill('SIGTERM');
    void shutDown().then(() => process.exit(130));
  });
}

console.log(`${files.length} test files in ${workers} workers`);
const results: FileResult[] = [];
try {
  const queue = files.filter((file) => !ALONE.includes(name(file)));
  await Promise.all(
    Array.from({ length: workers }, async () => {
      let standIn = await newStandIn();
      if (!standIn) return;
      for (let file = queue.shift(); file && !stopping; file = queue.shift()) {
        if (!(await reset(standIn))) {
          // A stand-in that no longer answers is replaced, so that one crash fails one file.
          await standIn.stop();
          standIn = await newStandIn();
          if (!standIn) {
            queue.unshift(file);
            break;
          }
        }
        const result = await runFile(file, standIn.url);
        results.push(result);
        print(result);
      }
    }),
  );
  // Files that time the page's own timers in real time run last, when no
  // other worker loads the machine: side by side, each on a stand-in of its
  // own, as they spend their time waiting on those timers.
  const alone = files.filter((file) => ALONE.includes(name(file)));
  await Promise.all(
    alone.map(async (file) => {
      const own = stopping ? null : await newStandIn();
      if (!own || stopping || !(await reset(own))) return;
      const result = await runFile(file, own.url);
      results.push(result);
      print(result);
    }),
  );
  // A file that failed runs once more, alone on the quiet machine. A case that
  // only lost a race with a loaded machine passes then; the file is named at
  // the end with what failed the first time. A fault fails both runs.
  const failedOnce = RUN_AGAIN ? results.filter((result) => result.failed > 0) : [];
  if (failedOnce.length > 0 && !stopping) {
    const standIn = await newStandIn();
    for (const first of failedOnce) {
      if (!standIn || stopping || !(await reset(standIn))) break;
      const again = await runFile(join(here, first.file), standIn.url);
      again.firstRun = first;
      results[results.indexOf(first)] = again;
      print(again, ' (run again alone)');
    }
  }
} finally {
  await shutDown();
}

const passedAgain = results.filter((result) => result.failed === 0 && result.firstRun);
const failedFiles = results.filter((result) => result.failed > 0).map((result) => result.file);
const total = results.reduce<Tally>(
  (sum, result) => ({
    passed: sum.passed + result.passed,
    failed: sum.failed + result.failed,
    skipped: sum.skipped + result.skipped,
  }),
  { passed: 0, failed: 0, skipped: 0 },
);
writeDurations(results);
// The failures once more, last: a long run's log is often read from its end.
for (const result of passedAgain) printFailures(result.firstRun!, ' (first run; passed when run again alone)');
for (const result of results.filter((result) => result.failed > 0)) printFailures(result);
console.log(`${results.length} test files in ${workers} workers: ${((Date.now() - started) / 1000).toFixed(1)} s`);
if (passedAgain.length > 0) {
  console.log(`failed, then passed when run again alone: ${passedAgain.map((result) => result.file).join(', ')}`);
}
if (failedFiles.length > 0) console.log(`failed: ${failedFiles.join(', ')}`);
const notRun = files.map(name).filter((file) => !results.some((result) => result.file === file));
if (notRun.length > 0) console.log(`not run: ${notRun.join(', ')}`);
console.log(`${total.passed} passed, ${total.failed} failed${total.skipped ? `, ${total.skipped} skipped` : ''}`);
process.exit(failedFiles.length > 0 || notRun.length > 0 ? 1 : 0);

function name(file: string): string {
  return relative(here, file);
}

function workerCount(fileCount: number): number {
  const asked = Number(process.env.KORVEL_BROWSER_WORKERS);
  // A worker spends much of each case waiting (for the stand-in, a timer, a
  // quiet network): with three workers on two cores, the cores were busy
  // less than half of the run. A small machine gets four.
  const wanted = Number.isInteger(asked) && asked > 0 ? asked : Math.max(4, availableParallelism());
  return Math.max(1, Math.min(fileCount, wanted));
}

/** A worker's stand-in, or null (said on the output) when it does not start: the other workers take its files. */
async function newStandIn(): Promise<StandInProcess | null> {
  try {
    const standIn = await startStandIn(standInDir);
    standIns.push(standIn);
    return standIn;
  } catch (error) {
    console.log(`a worker stops: ${error instanceof Error ? error.message : error}`);
    return null;
  }
}

async function reset(standIn: StandInProcess): Promise<boolean> {
  try {
    const response = await fetch(`${standIn.url}/__test__/reset`, { method: 'POST', signal: AbortSignal.timeout(10_000) });
    return response.ok;
  } catch {
    return false;
  }
}

/** Runs one file with node's test runner against this stand-in; its output is kept for printing in one piece. */
async function runFile(file: string, standInUrl: string): Promise<FileResult> {
  const begun = Date.now();
  const tallyFile = join(reports, `${name(file).replace(/[^\w.-]/g, '_')}.json`);
  // The file runs, compiled, as the process's own script, its tests reported
  // by node's test runner: under "--test", the runner would start a second
  // process for each file.
  const child = spawn(
    process.execPath,
    [
      '--enable-source-maps',
      '--test-reporter=spec',
      '--test-reporter-destination=stdout',
      `--test-reporter=${join(here, 'support/summary-reporter.mjs')}`,
      `--test-reporter-destination=${tallyFile}`,
      compiled.get(file)!,
    ],
    {
      cwd: root,
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {
        ...process.env,
        KORVEL_STAND_IN_URL: standInUrl,
        KORVEL_APP_URL: app.url,
        KORVEL_HARNESS_URL: harness.url,
      },
    },
  );
  running.add(child);
  // Bounds the whole file: the longest hold dozens of cases and share the
  // cores with the other workers, so this guards against a hang, not a pace.
  let hung = false;
  const bound = setTimeout(() => {
    hung = true;
    child.kill('SIGTERM');
  }, FILE_TIMEOUT_MS);
  let output = '';
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const code = await new Promise<number>((done) => {
    child.once('error', (error) => {
      output += `${error}\n`;
      done(1);
    });
    child.once('close', (exit) => done(exit ?? 1));
  });
  running.delete(child);
  clearTimeout(bound);
  if (hung) output += `\nstopped after ${FILE_TIMEOUT_MS / 60_000} minutes\n`;

  const ended = Date.now();
  const { times, ...tally } = readTally(tallyFile);
  output = `${outsideTests(begun, times, ended)}${output}`;
  // A file that ended badly without a failing test (it did not load, or was
  // stopped) still counts as a failure, so the sum never hides it.
  if (code !== 0 && tally.failed === 0) {
    tally.failed = 1;
    output += `\nthe test process ended with code ${code} and no failing test reported\n`;
  }
  return { file: name(file), seconds: (ended - begun) / 1000, output, ...tally };
}

function readTally(file: string): Tally & { times?: FileTimes } {
  try {
    const tally = JSON.parse(readFileSync(file, 'utf8')) as Tally & { times?: FileTimes };
    return { passed: tally.passed, failed: tally.failed, skipped: tally.skipped, times: tally.times };
  } catch {
    return { passed: 0, failed: 0, skipped: 0 };
  }
}

/**
 * Where a file that took long spent the time outside its tests, as a line
 * of its output; nothing for the usual second or two. The file's top-level
 * before hooks run inside its first test or suite, its after hooks after
 * the last one.
 */
function outsideTests(begun: number, times: FileTimes | undefined, ended: number): string {
  if (!times?.firstBegun || !times.lastEnded) return '';
  const seconds = (from: number, to: number) => Math.max(0, (to - from) / 1000);
  const start = seconds(begun, times.firstBegun);
  const last = seconds(times.lastEnded, times.reportClosed);
  const exit = seconds(times.reportClosed, ended);
  if (start + last + exit <= OUTSIDE_NOTED_S) return '';
  return (
    `${(start + last + exit).toFixed(1)} s outside its tests: ${start.toFixed(1)} s starting, ` +
    `${last.toFixed(1)} s from its last test to the end of its run (its after hooks, then whatever still kept the process alive), ` +
    `${exit.toFixed(1)} s for the process to end\n`
  );
}

function print(result: FileResult, how = ''): void {
  const tests = result.passed + result.failed + result.skipped;
  const verdict = result.failed > 0 ? `FAILED, ${result.failed} of ${tests} tests` : `ok, ${tests} tests`;
  process.stdout.write(`\n=== ${result.file}${how}: ${verdict}, ${result.seconds.toFixed(1)} s\n${result.output.trimEnd()}\n`);
}

/** The reporter's closing list of failing tests with their errors, or the output's end when there is none. */
function printFailures(result: FileResult, how = ''): void {
  const LIMIT = 6000;
  const start = result.output.lastIndexOf('✖ failing tests:');
  const failures = start >= 0 ? result.output.slice(start) : result.output.slice(-LIMIT);
  const shown = failures.length > LIMIT ? `${failures.slice(0, LIMIT)}\n…` : failures;
  process.stdout.write(`\n=== failures in ${result.file}${how}\n${shown.trimEnd()}\n`);
}

function readDurations(): Record<string, number> {
  const read = (file: string): Record<string, number> => {
    try {
      return JSON.parse(readFileSync(file, 'utf8')) as Record<string, number>;
    } catch {
      return {};
    }
  };
  return { ...read(typicalDurationsFile), ...read(durationsFile) };
}

function writeDurations(finished: FileResult[]): void {
  // Only files that still exist: a removed or renamed file leaves nothing behind.
  const durations = Object.fromEntries(
    Object.entries(lastDurations).filter(([file]) => allFiles.includes(relative('tests', file))),
  );
  for (const result of finished) durations[result.file] = (result.firstRun ?? result).seconds;
  try {
    mkdirSync(dirname(durationsFile), { recursive: true });
    writeFileSync(durationsFile, `${JSON.stringify(durations, null, 1)}\n`);
  } catch {
    // Only the order of the next run depends on it.
  }
}

async function shutDown(): Promise<void> {
  await Promise.all([app.close(), harness.close(), ...standIns.map((standIn) => standIn.stop())]);
  rmSync(reports, { recursive: true, force: true });
}
