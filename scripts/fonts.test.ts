// The build's font step: which icon names the sources are found to show, what
// is refused, and the cut fonts themselves (Debian's fontTools on the real fonts).
//
//   npx tsx --test scripts/fonts.test.ts
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { collectIconNames } from './icon-names.ts';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');

function collect(files: Record<string, string>) {
  const { names, problems } = collectIconNames(Object.entries(files).map(([path, text]) => ({ path, text })));
  return { names: [...names.keys()].sort(), places: names, problems };
}

test('names written in templates and TypeScript are found', () => {
  const cases: { source: Record<string, string>; names: string[] }[] = [
    { source: { 'a.html': '<mat-icon>home</mat-icon><mat-icon aria-hidden="true">\n  menu\n</mat-icon>' }, names: ['home', 'menu'] },
    { source: { 'a.html': `<mat-icon>{{ open() ? 'expand_less' : 'expand_more' }}</mat-icon>` }, names: ['expand_less', 'expand_more'] },
    { source: { 'a.html': `<mat-icon>{{ data.icon ?? 'description' }}</mat-icon><mat-icon>{{ lang === current ? 'check' : '' }}</mat-icon>` }, names: ['check', 'description'] },
    { source: { 'a.html': `<app-empty icon="cloud_off" [emptyIcon]="'medication'" /><mat-icon fontIcon="print" />` }, names: ['cloud_off', 'medication', 'print'] },
    { source: { 'a.html': `@if (x) { <ng-template><mat-icon>{{ y ? 'pause' : 'play_arrow' }}</mat-icon></ng-template> }` }, names: ['pause', 'play_arrow'] },
    { source: { 'a.ts': `const NAV = [{ labelKey: 'nav.x', icon: 'dashboard' }, { icon: cond ? 'event' : 'bed' }];` }, names: ['bed', 'dashboard', 'event'] },
    { source: { 'a.ts': `export const CATEGORY_ICONS: Record<string, string> = { lab: 'biotech', system: 'info' } as const;` }, names: ['biotech', 'info'] },
    { source: { 'a.ts': `export function stockChipIcon(s: string): string { const f = () => 'not_this'; return s === 'ok' ? 'check_circle' : 'warning'; }` }, names: ['check_circle', 'warning'] },
    { source: { 'a.ts': `class A { readonly icon = input('help'); readonly shownIcon = computed(() => this.x() ? 'lock' : this.icon()); b() { this.icon = 'undo'; this.markIcon.set('flag'); } }` }, names: ['flag', 'help', 'lock', 'undo'] },
    { source: { 'a.ts': "@Component({ selector: 'app-a', template: `<mat-icon>close</mat-icon>` }) class A {}" }, names: ['close'] },
    // Not icons: a favicon, the icon-button attribute, a label beside an icon.
    { source: { 'a.ts': `const clinic = { favicon: 'settings.favicon', label: 'home' };`, 'a.html': '<button mat-icon-button aria-label="menu">x</button>' }, names: [] },
  ];
  for (const { source, names } of cases) {
    const found = collect(source);
    assert.deepEqual(found.problems, [], JSON.stringify(source));
    assert.deepEqual(found.names, names, JSON.stringify(source));
  }
});

test('a name found in an inline template is placed at its line of the file', () => {
  const found = collect({ 'frontend/a.ts': "import x from 'y';\n\n@Component({\n  template: `\n    <p>text</p>\n    <mat-icon>home</mat-icon>`,\n})\nclass A {}\n" });
  assert.deepEqual(found.places.get('home'), ['frontend/a.ts:6']);
});

test('an icon whose name cannot be told from the sources is a problem', () => {
  const cases: Record<string, string>[] = [
    { 'a.html': '<mat-icon>{{ row.kind }}</mat-icon>' },
    { 'a.html': '<mat-icon>{{ kindOf(row) }}</mat-icon>' },
    { 'a.html': `<app-empty [icon]="'home' | uppercase" />` },
    { 'a.ts': 'const entry = { icon: label };' },
    { 'a.ts': 'const entry = { icon: `arrow_${direction}` };' },
    { 'a.ts': 'function rowIcon(row: Row) { return row.kind; }' },
    { 'a.ts': '@Component({ template: shared }) class A {}' },
    { 'a.html': '<mat-icon>home</mat-icon' },
  ];
  for (const source of cases) {
    const found = collect(source);
    assert.equal(found.problems.length, 1, `${JSON.stringify(source)}: ${found.problems.join('; ')}`);
    assert.match(found.problems[0], /^a\.(html|ts):1: /);
  }
});

const python = '/usr/bin/python3';
const fontTool = join(root, 'scripts/fonts.py');
const fullFont = join(root, 'node_modules/material-icons/iconfont/material-icons.woff2');

test('the cut font makes exactly the icons asked for, and refuses a name the font lacks', (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'icons-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const cut = join(folder, 'icons.woff2');

  // "check" and "check_circle" share their first letters: only the one asked for may stay.
  execFileSync(python, [fontTool, 'icons', fullFont, cut], { input: 'check\nlooks_3\nhome\n' });
  const listed = execFileSync(python, [fontTool, 'icons', '--list', cut], { encoding: 'utf8' }).split('\n').filter(Boolean);
  assert.deepEqual(listed, ['check', 'home', 'looks_3']);

  const refused = spawnSync(python, [fontTool, 'icons', fullFont, join(folder, 'refused.woff2')], { input: 'home\nhomme\n', encoding: 'utf8' });
  assert.equal(refused.status, 3);
  assert.equal(refused.stdout, 'unknown: homme\n');
  assert.equal(spawnSync('test', ['-e', join(folder, 'refused.woff2')]).status, 1, 'nothing is written');
});

test('Inter keeps its glyphs and its regular weight, its weight axis held to the range asked for', (t) => {
  const folder = mkdtempSync(join(tmpdir(), 'inter-'));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const variable = join(root, 'node_modules/@fontsource-variable/inter/files/inter-latin-wght-normal.woff2');
  const cut = join(folder, 'inter.woff2');
  execFileSync(python, [fontTool, 'weights', variable, '400', '700', cut]);

  // The axis, the glyph set and the default (400) outlines, read back from both files.
  const describe = (font: string) =>
    JSON.parse(
      execFileSync(python, ['-c', `
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); g = f['glyf']
print(json.dumps({'axis': [[a.axisTag, a.minValue, a.defaultValue, a.maxValue] for a in f['fvar'].axes],
  'outlines': {n: [list(p) for p in g[n].getCoordinates(g)[0]] for n in f.getGlyphOrder()},
  'advances': {n: f['hmtx'][n][0] for n in f.getGlyphOrder()}}))`, font], { encoding: 'utf8', maxBuffer: 64 << 20 }),
    ) as { axis: unknown[]; outlines: Record<string, number[][]>; advances: Record<string, number> };
  const [before, after] = [describe(variable), describe(cut)];
  assert.deepEqual(after.axis, [['wght', 400, 400, 700]]);
  assert.deepEqual(before.axis, [['wght', 100, 400, 900]]);
  assert.deepEqual(after.outlines, before.outlines);
  assert.deepEqual(after.advances, before.advances);
});
