/**
 * What one page load of the browser tests costs in processor time, by
 * Chromium process (browser, renderer, GPU, network…) and for this script's
 * own process, which drives it as a test process does: the client opened as
 * "admin" at a path, closed, and opened again in the kept context, as the
 * tests do. Reads each process's time from /proc before and after every
 * load, so run it on a machine as quiet as can be, and compare settings in
 * alternate runs. Linux only. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/bench/page-load.ts [loads] [path]            # as the tests launch Chromium
 *     KORVEL_OPTIMISING=1 npx tsx testing/browser/bench/page-load.ts 20   # with V8's optimising compilers, as users run it
 */
import { readdirSync, readFileSync } from 'node:fs';

import { startScriptServers } from '../support/script-servers';
import { printSummaries } from './measure';

const LOADS = Number(process.argv[2] ?? 20);
const PATH = process.argv[3] ?? '/patients';
// The kernel counts process time in ticks of 1/100 s (USER_HZ).
const TICKS_PER_SECOND = 100;

const servers = await startScriptServers();
const { openAs } = await import('../support/session');

interface Sample {
  parent: number;
  seconds: number;
  kind: string;
}

/** Every process's parent, processor time and, for Chromium's, its kind ("renderer", "utility network"…). */
function processes(): Map<number, Sample> {
  const found = new Map<number, Sample>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name in parentheses may hold spaces; the fields after it do not.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium rewrites its command line into one string, switches separated by spaces.
      const switches = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split(/[\0 ]/);
      const type = switches.find((arg) => arg.startsWith('--type='))?.slice('--type='.length) ?? 'browser';
      const service = switches.find((arg) => arg.startsWith('--utility-sub-type='))?.split('=')[1]?.split('.')[0];
      found.set(Number(entry), {
        parent: Number(fields[1]),
        seconds: (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND,
        kind: service ? `${type} ${service}` : type,
      });
    } catch {
      // Gone between the listing and the read.
    }
  }
  return found;
}

/** This process's descendants: the browser and the processes it started. */
function chromiumProcesses(): Map<number, Sample> {
  const all = processes();
  const mine = new Map<number, Sample>();
  for (const [pid, sample] of all) {
    let ancestor = sample.parent;
    while (ancestor > 1 && ancestor !== process.pid) ancestor = all.get(ancestor)?.parent ?? 0;
    if (ancestor === process.pid && sample.kind !== 'zygote') mine.set(pid, sample);
  }
  return mine;
}

const browser = await servers.client.launchBrowser({ optimisingCompilers: process.env.KORVEL_OPTIMISING === '1', fullBrowser: true });
const figures: Record<string, number[]> = {};
try {
  // The first load starts the context's renderer and fills the cache; the tests pay that once a file.
  await (await openAs(browser, 'admin', PATH)).close();
  for (let load = 0; load < LOADS; load++) {
    const before = chromiumProcesses();
    const ownBefore = process.cpuUsage();
    const startedAt = performance.now();
    await (await openAs(browser, 'admin', PATH)).close();
    const wall = (performance.now() - startedAt) / 1000;
    const own = process.cpuUsage(ownBefore);
    const perKind: Record<string, number> = { 'test process': (own.user + own.system) / 1e6 };
    const after = chromiumProcesses();
    for (const [pid, sample] of after) {
      perKind[sample.kind] = (perKind[sample.kind] ?? 0) + sample.seconds - (before.get(pid)?.seconds ?? 0);
    }
    const started = [...after.keys()].filter((pid) => !before.has(pid)).map((pid) => after.get(pid)!.kind);
    if (started.length > 0) console.log(`load ${load + 1} started: ${started.join(', ')}`);
    const total = Object.values(perKind).reduce((sum, seconds) => sum + seconds, 0);
    for (const [kind, seconds] of Object.entries({ ...perKind, 'all processes': total, 'wall clock': wall })) {
      (figures[kind] ??= []).push(seconds * 1000);
    }
  }
  console.log(`${LOADS} loads of ${PATH} in a kept context, processor time per load (the wall clock's too):`);
  printSummaries(figures);
} finally {
  await browser.close();
  await servers.close();
}
process.exit(0);
