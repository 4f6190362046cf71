import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

export interface StandInProcess {
  url: string;
  stop(): Promise<void>;
}

const READY = /listening on (http:\/\/127\.0\.0\.1:\d+)\//;

/**
 * Starts the stand-in clinic server with its test controls on, on a port the
 * system picks, or on `port` (the one the shipped client calls, for a
 * program window that has no proxy in between).
 */
export async function startStandIn(serverDir: string, port = 0): Promise<StandInProcess> {
  if (!existsSync(join(serverDir, 'node_modules'))) {
    throw new Error(`the stand-in's packages are missing: run "npm --prefix ${serverDir} ci" first`);
  }
  // KORVEL_STAND_IN_RECORD=<folder> puts each stand-in behind the stand-in's
  // call recorder, whose recordings its replay script plays to two versions of it.
  const recordTo = process.env.KORVEL_STAND_IN_RECORD;
  const script = recordTo ? 'scripts/replay/record.ts' : 'src/main.ts';
  const child = spawn(process.execPath, ['--import', 'tsx', script], {
    cwd: serverDir,
    env: { ...process.env, PORT: String(port), TEST_CONTROLS: '1', ...(recordTo ? { RECORD_DIR: recordTo } : {}) },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk: Buffer) => (errors += chunk.toString()));

  const url = await new Promise<string>((resolve, reject) => {
    let output = '';
    // It compiles and seeds in a few seconds of its own; a machine busy with
    // other workers' browsers can stretch that many times over.
    const timer = setTimeout(() => reject(new Error(`the stand-in did not start in 120 s\n${output}${errors}`)), 120_000);
    child.stdout.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const ready = READY.exec(output);
      if (ready) {
        clearTimeout(timer);
        resolve(ready[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the stand-in stopped at start (exit ${code})\n${output}${errors}`));
    });
  });
  // Keep draining, so a chatty server never blocks on a full pipe.
  child.stdout.resume();

  return {
    url,
    stop: () =>
      new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve();
        const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
        child.once('exit', () => {
          clearTimeout(timer);
          resolve();
        });
        child.kill('SIGTERM');
      }),
  };
}
