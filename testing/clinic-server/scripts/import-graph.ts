/**
 * The stand-in's import graph: which of its source files import which, and
 * how that sits on its layers. Run it to print the figures; the stand-in's
 * tests hold it to no circle and no import running up.
 *
 *   npx tsx scripts/import-graph.ts [source folder]
 *
 * Layers, bottom to top: `model` (the records and the store's shape; imports
 * nothing else of the stand-in), `shared` (the rules every feature uses, the
 * gate, the clock, the PDF drawing, the error table), the features in
 * `FEATURES` order (a feature may use the ones before it, never one after),
 * and the files at the top of `src/` that assemble the server and its seed.
 */
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const FEATURES = [
  'audit',
  'notifications',
  'accounts',
  'doctors',
  'pharmacy',
  'billing',
  'appointments',
  'hospitalization',
  'consultations',
  'laboratory',
  'patients',
  'visitors',
  'portal',
  'clinic',
  'reports',
  'search',
  'files',
  'test-controls',
];

export interface ImportGraph {
  /** Files relative to the source folder, with the files each imports. */
  imports: Map<string, string[]>;
}

const SPECIFIER = /(?:^|\n)\s*(?:import|export)\b[^'"]*?from\s*'(\.{1,2}\/[^']+)'|import\(\s*'(\.{1,2}\/[^']+)'\s*\)/g;

export function importGraph(sourceDir: string): ImportGraph {
  const files: string[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (name.endsWith('.ts')) files.push(relative(sourceDir, path));
    }
  };
  walk(sourceDir);
  const imports = new Map<string, string[]>();
  for (const file of files.sort()) {
    const text = readFileSync(join(sourceDir, file), 'utf8');
    const targets = new Set<string>();
    for (const match of text.matchAll(SPECIFIER)) {
      targets.add(relative(sourceDir, resolve(dirname(join(sourceDir, file)), match[1] ?? match[2]!)));
    }
    imports.set(file, [...targets].sort());
  }
  return { imports };
}

/** Where a file sits: its layer, and for a feature its place in `FEATURES`; null for a feature folder not listed. */
export function layerOf(file: string): [number, number] | null {
  const top = file.split('/')[0]!;
  if (!file.includes('/')) return [3, 0];
  if (top === 'model') return [0, 0];
  if (top === 'shared') return [1, 0];
  const feature = FEATURES.indexOf(top);
  return feature < 0 ? null : [2, feature];
}

/** The folders whose files must not import one another's: a feature, `model` or `shared`; the top files are one unit. */
function unitOf(file: string): string {
  return file.includes('/') ? file.split('/')[0]! : '';
}

/** Imports that reach a layer above the importer's, or a later feature. */
export function upwardImports(graph: ImportGraph): string[] {
  const found: string[] = [];
  for (const [file, targets] of graph.imports) {
    const from = layerOf(file);
    for (const target of targets) {
      if (unitOf(file) === unitOf(target)) continue;
      const to = layerOf(target);
      if (!from || !to || to[0] > from[0] || (to[0] === from[0] && to[1] >= from[1])) found.push(`${file} → ${target}`);
    }
  }
  return found;
}

/** The import circles: groups of files that reach one another (Tarjan's strongly connected components). */
export function circles(graph: ImportGraph): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const groups: string[][] = [];
  let next = 0;
  const visit = (file: string) => {
    index.set(file, next);
    low.set(file, next++);
    stack.push(file);
    onStack.add(file);
    for (const target of graph.imports.get(file) ?? []) {
      if (!index.has(target)) {
        visit(target);
        low.set(file, Math.min(low.get(file)!, low.get(target)!));
      } else if (onStack.has(target)) {
        low.set(file, Math.min(low.get(file)!, index.get(target)!));
      }
    }
    if (low.get(file) === index.get(file)) {
      const group: string[] = [];
      let member: string;
      do {
        member = stack.pop()!;
        onStack.delete(member);
        group.push(member);
      } while (member !== file);
      if (group.length > 1 || graph.imports.get(file)?.includes(file)) groups.push(group.sort());
    }
  };
  for (const file of graph.imports.keys()) if (!index.has(file)) visit(file);
  return groups;
}

/** How many layers deep the graph runs: the longest chain of imports, a circle counted as one step. */
export function depth(graph: ImportGraph): number {
  const groupOf = new Map<string, number>();
  circles(graph).forEach((group, at) => group.forEach((file) => groupOf.set(file, at)));
  const key = (file: string) => (groupOf.has(file) ? `circle ${groupOf.get(file)}` : file);
  const memo = new Map<string, number>();
  const members = new Map<string, string[]>();
  for (const file of graph.imports.keys()) members.set(key(file), [...(members.get(key(file)) ?? []), file]);
  const height = (node: string): number => {
    if (memo.has(node)) return memo.get(node)!;
    memo.set(node, 1);
    let best = 1;
    for (const file of members.get(node) ?? [])
      for (const target of graph.imports.get(file) ?? []) if (key(target) !== node) best = Math.max(best, 1 + height(key(target)));
    memo.set(node, best);
    return best;
  };
  return Math.max(0, ...[...members.keys()].map(height));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const sourceDir = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '../src'));
  const graph = importGraph(sourceDir);
  const found = circles(graph);
  const upward = upwardImports(graph);
  const edges = [...graph.imports.values()].reduce((sum, targets) => sum + targets.length, 0);
  console.log(`${graph.imports.size} files, ${edges} imports, ${depth(graph)} layers deep`);
  console.log(`${found.length} circles${found.length ? `: ${found.map((group) => `${group.length} files`).join(', ')}` : ''}`);
  for (const group of found) console.log(`  ${group.join(' ')}`);
  console.log(`${upward.length} imports running up`);
  for (const line of upward) console.log(`  ${line}`);
}
