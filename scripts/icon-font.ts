/**
 * Writes the client's icon font, frontend/generated/material-icons.woff2: the
 * Material Icons ligature font with only the icons the client's sources name
 * (scripts/icon-names.ts says where names are found). The whole font holds
 * some two thousand icons; the client shows a hundred or so.
 *
 *   npx tsx scripts/icon-font.ts
 *
 * Fails, writing nothing, when a source shows an icon that the font lacks
 * (a misspelt name) or one whose name cannot be told from the sources: the
 * cut font would lack it and the page would show the name as letters.
 * The file is rewritten only when its bytes change.
 */
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { type SourceFile, collectIconNames } from './icon-names.ts';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const fullFont = join(root, 'node_modules/material-icons/iconfont/material-icons.woff2');
const output = join(root, 'frontend/generated/material-icons.woff2');
/**
 * Debian's Python, which Debian's fontTools belongs to (scripts/install-deps.sh);
 * another python3 earlier on the PATH may lack it.
 */
const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

function sources(folder: string): SourceFile[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => (name.endsWith('.ts') && !name.endsWith('.spec.ts')) || name.endsWith('.html'))
    .map((name) => join(folder, name))
    .map((path) => ({ path: relative(root, path), text: readFileSync(path, 'utf8') }));
}

const { names, problems } = collectIconNames(sources(join(root, 'frontend')));
if (problems.length) {
  console.error(`icon font: ${problems.length} icon(s) whose name cannot be told; take it from a member named after an icon, or write the name:`);
  for (const problem of problems) console.error(`  ${problem}`);
  process.exit(1);
}

const partial = `${output}.part`;
mkdirSync(dirname(output), { recursive: true });
let answer: string;
try {
  answer = execFileSync(python, [join(root, 'scripts/icon-font-subset.py'), fullFont, partial], {
    input: [...names.keys()].join('\n'),
    encoding: 'utf8',
    stdio: ['pipe', 'pipe', 'inherit'],
  });
} catch (error) {
  const failed = error as { status?: number; stdout?: string };
  if (failed.status !== 3) throw error;
  console.error('icon font: not icons of Material Icons:');
  for (const line of (failed.stdout ?? '').split('\n').filter((l) => l.startsWith('unknown: '))) {
    const name = line.slice('unknown: '.length);
    console.error(`  "${name}" at ${names.get(name)?.join(', ')}`);
  }
  process.exit(1);
}
if (answer.trim()) console.log(answer.trim());

const written = readFileSync(partial);
if (existsSync(output) && readFileSync(output).equals(written)) {
  rmSync(partial);
} else {
  renameSync(partial, output);
  console.log(`icon font: ${names.size} icons, ${written.length} bytes`);
}
