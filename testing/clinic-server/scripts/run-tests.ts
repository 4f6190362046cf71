/**
 * The stand-in's tests, compiled once and run by node's test runner: a
 * process per file, as many at once as the machine has cores.
 *
 *     tsx scripts/run-tests.ts [test file…]
 */
import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { compileTests } from '../../compiled-tests.mts';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const named = process.argv.slice(2);
const files =
  named.length > 0
    ? named.map((file) => resolve(file))
    : readdirSync(join(root, 'test'))
        .filter((name) => name.endsWith('.test.ts'))
        .map((name) => join(root, 'test', name));

const compiled = await compileTests(files, join(root, 'dist/tests'));
const run = spawnSync(
  process.execPath,
  ['--enable-source-maps', '--test', `--test-concurrency=${availableParallelism()}`, ...compiled.values()],
  { cwd: root, stdio: 'inherit' },
);
process.exit(run.status ?? 1);
