/**
 * Writes the client's fonts into frontend/generated/, cut down at build time
 * from their npm packages with Debian's fontTools (scripts/fonts.py):
 * - material-icons.woff2: the Material Icons ligature font with only the
 *   icons the client's sources name (scripts/icon-names.ts says where names
 *   are found); the whole font holds some two thousand icons, the client
 *   shows about a hundred and twenty;
 * - inter-latin.woff2, inter-latin-ext.woff2: Inter's variable file of each
 *   subset with its weight axis held to 400-700, the weights the styles use
 *   (frontend/core/theme/_fonts.scss declares the same range).
 *
 *   npx tsx scripts/fonts.ts
 *
 * Fails, writing no icon font, when a source shows an icon that the font
 * lacks (a misspelt name) or one whose name cannot be told from the sources:
 * the cut font would lack it and the page would show the name as letters.
 * A file is rewritten only when its bytes change.
 */
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { type SourceFile, collectIconNames } from './icon-names.ts';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = join(root, 'frontend/generated');
const fontTool = join(root, 'scripts/fonts.py');
/**
 * Debian's Python, which Debian's fontTools belongs to (scripts/install-deps.sh);
 * another python3 earlier on the PATH may lack it.
 */
const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const INTER_WEIGHTS = [400, 700] as const;

function sources(folder: string): SourceFile[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => (name.endsWith('.ts') && !name.endsWith('.spec.ts')) || name.endsWith('.html'))
    .map((name) => join(folder, name))
    .map((path) => ({ path: relative(root, path), text: readFileSync(path, 'utf8') }));
}

/** Runs the font tool into a scratch file and keeps it only when its bytes changed. */
function write(name: string, args: string[], input = ''): void {
  const output = join(outDir, name);
  const partial = `${output}.part`;
  execFileSync(python, [fontTool, ...args, partial], { input, stdio: ['pipe', 'pipe', 'inherit'] });
  const written = readFileSync(partial);
  if (existsSync(output) && readFileSync(output).equals(written)) {
    rmSync(partial);
  } else {
    renameSync(partial, output);
    console.log(`fonts: ${name}, ${written.length} bytes`);
  }
}

const { names, problems } = collectIconNames(sources(join(root, 'frontend')));
if (problems.length) {
  console.error(`fonts: ${problems.length} icon(s) whose name cannot be told; take it from a member named after an icon, or write the name:`);
  for (const problem of problems) console.error(`  ${problem}`);
  process.exit(1);
}

mkdirSync(outDir, { recursive: true });
try {
  write('material-icons.woff2', ['icons', join(root, 'node_modules/material-icons/iconfont/material-icons.woff2')], [...names.keys()].join('\n'));
} catch (error) {
  const failed = error as { status?: number; stdout?: Buffer };
  if (failed.status !== 3) throw error;
  console.error('fonts: not icons of Material Icons:');
  for (const line of String(failed.stdout ?? '').split('\n').filter((l) => l.startsWith('unknown: '))) {
    const name = line.slice('unknown: '.length);
    console.error(`  "${name}" at ${names.get(name)?.join(', ')}`);
  }
  process.exit(1);
}
for (const subset of ['latin', 'latin-ext']) {
  const variable = join(root, `node_modules/@fontsource-variable/inter/files/inter-${subset}-wght-normal.woff2`);
  write(`inter-${subset}.woff2`, ['weights', variable, ...INTER_WEIGHTS.map(String)]);
}
