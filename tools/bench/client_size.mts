/**
 * What the built client weighs inside the program: every file compressed the
 * way the host's build embeds it (Brotli, quality 11, 4 MB window), summed by
 * kind, then the heaviest files. Run it after "npm run build".
 *
 *     npx tsx tools/bench/client_size.mts [CLIENT_DIR] [--top N] [--json FILE]
 *
 * With --json it also writes {file: compressed bytes} so that two builds can
 * be compared file by file.
 */
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { extname, join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const args = process.argv.slice(2);
const option = (name: string): string | undefined => {
  const at = args.indexOf(name);
  if (at < 0) return undefined;
  const [value] = args.splice(at, 2).slice(1);
  return value;
};
const top = Number(option('--top') ?? 25);
const jsonOut = option('--json');
const root = args[0] ?? 'dist/frontend/browser';

const KINDS: Record<string, string> = {
  '.js': 'script',
  '.css': 'style',
  '.woff2': 'font',
  '.woff': 'font',
  '.ttf': 'font',
  '.png': 'image',
  '.svg': 'image',
  '.ico': 'image',
  '.html': 'page',
};

function walk(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? walk(path) : [path];
  });
}

interface Row {
  file: string;
  kind: string;
  plain: number;
  compressed: number;
}

const rows: Row[] = walk(root).map((path) => {
  const plain = readFileSync(path);
  const compressed = brotliCompressSync(plain, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: plain.length,
    },
  }).length;
  return { file: '/' + relative(root, path), kind: KINDS[extname(path)] ?? 'other', plain: plain.length, compressed };
});

const number = (n: number) => n.toLocaleString('en');
const totals = new Map<string, { files: number; plain: number; compressed: number }>();
for (const row of rows) {
  const total = totals.get(row.kind) ?? { files: 0, plain: 0, compressed: 0 };
  total.files += 1;
  total.plain += row.plain;
  total.compressed += row.compressed;
  totals.set(row.kind, total);
}
const all = rows.reduce((sum, row) => sum + row.compressed, 0);
const allPlain = rows.reduce((sum, row) => sum + row.plain, 0);

console.log(`${root}: ${rows.length} files, ${number(all)} B of Brotli for ${number(allPlain)} B plain`);
for (const [kind, total] of [...totals].sort((a, b) => b[1].compressed - a[1].compressed)) {
  console.log(`  ${kind.padEnd(7)} ${String(total.files).padStart(4)} files ${number(total.compressed).padStart(10)} B  (${number(total.plain)} B plain)`);
}
console.log(`heaviest ${top}:`);
for (const row of [...rows].sort((a, b) => b.compressed - a.compressed).slice(0, top)) {
  console.log(`  ${number(row.compressed).padStart(9)} B  ${row.file}`);
}
if (jsonOut) {
  writeFileSync(jsonOut, JSON.stringify(Object.fromEntries(rows.map((row) => [row.file, row.compressed])), null, 1));
}
