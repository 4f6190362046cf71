/**
 * Test files compiled ahead of a run, each with the code it uses, into plain
 * JavaScript that Node runs as it is: the browser tests and the stand-in's
 * own. Through the TypeScript loader, every test process starts the loader
 * and its compiler again and compiles what it imports; compiled once, the
 * whole set takes a fraction of one such start.
 */
import { readFileSync, rmSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { build } from 'esbuild';

/**
 * Compiles `files` into `outDir`, and answers the compiled script of each.
 * Packages stay outside, loaded from node_modules as under the loader: from
 * the folders above `outDir`, so it lies in the package whose tests they are.
 */
export async function compileTests(files: string[], outDir: string): Promise<Map<string, string>> {
  rmSync(outDir, { recursive: true, force: true });
  const { metafile } = await build({
    entryPoints: files,
    outdir: outDir,
    outExtension: { '.js': '.mjs' },
    bundle: true,
    packages: 'external',
    format: 'esm',
    platform: 'node',
    target: 'node20',
    // What the files share is compiled once, into chunks they all load.
    splitting: true,
    // Failures point at the TypeScript lines (the processes run with --enable-source-maps).
    sourcemap: 'linked',
    sourcesContent: false,
    logLevel: 'warning',
    metafile: true,
    plugins: [
      {
        // A module that finds files next to itself keeps finding them from its
        // own folder, not from the folder of the compiled script.
        name: 'own-import-meta-url',
        setup(compiler) {
          compiler.onLoad({ filter: /\.ts$/ }, ({ path }) => ({
            contents: readFileSync(path, 'utf8').replaceAll('import.meta.url', JSON.stringify(pathToFileURL(path).href)),
            loader: 'ts',
          }));
        },
      },
    ],
  });
  const compiled = new Map<string, string>();
  for (const [output, { entryPoint }] of Object.entries(metafile.outputs)) {
    if (entryPoint) compiled.set(resolve(entryPoint), resolve(output));
  }
  return new Map(files.map((file) => [file, compiled.get(resolve(file))!]));
}
