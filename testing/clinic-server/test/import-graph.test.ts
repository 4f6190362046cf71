import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, it } from 'node:test';
import { circles, importGraph, upwardImports } from '../scripts/import-graph.ts';

const SOURCE = join(dirname(fileURLToPath(import.meta.url)), '../src');

describe('the stand-in import graph', () => {
  const graph = importGraph(SOURCE);

  it('has no import circle', () => {
    assert.deepEqual(circles(graph), []);
  });

  it('has no import running up: model, shared, the features in order, then the assembly', () => {
    assert.deepEqual(upwardImports(graph), []);
  });
});

describe('the import graph check', () => {
  function tree(files: Record<string, string>): string {
    const root = mkdtempSync(join(tmpdir(), 'import-graph-'));
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), text);
    }
    return root;
  }

  it('finds a circle, an import out of the model, a feature using a later one and an unlisted folder', () => {
    const graph = importGraph(
      tree({
        'model/a.ts': "import type { S } from '../shared/s.ts';\n",
        'shared/s.ts': "export { b } from './t.ts';\n",
        'shared/t.ts': "import { s } from './s.ts';\n",
        'audit/audit.ts': "import { x } from '../billing/x.ts';\n",
        'billing/x.ts': "import { a } from '../model/a.ts';\n",
        'stray/y.ts': "import { a } from '../model/a.ts';\n",
        'app.ts': "import { x } from './billing/x.ts';\nconst later = await import('./audit/audit.ts');\n",
      }),
    );
    assert.deepEqual(circles(graph), [['shared/s.ts', 'shared/t.ts']]);
    assert.deepEqual(upwardImports(graph), [
      'audit/audit.ts → billing/x.ts',
      'model/a.ts → shared/s.ts',
      'stray/y.ts → model/a.ts',
    ]);
  });
});
