/**
 * Speaks every help capsule (title, then text) into help-audio/{fr,en}/{id}.mp3
 * with eSpeak NG and LAME, for the stand-in server to serve under /aide-audio.
 *
 * Each recording's version (the first 12 hex digits of the SHA-256 of what is
 * spoken) sits beside it in {id}.version; a capsule whose file already holds
 * the current version is skipped, so an unchanged run costs only the reading.
 *
 *   npx tsx scripts/help-recordings.ts          record what changed
 *   npx tsx scripts/help-recordings.ts --stamp  first write the versions into the text tables
 *
 * The client asks for `{id}.mp3?v={audioVersion}` from the tables, so a table
 * whose version no longer matches its text stops the run until stamped.
 */
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { type HelpTexts, audioVersion, spokenText } from '../frontend/i18n/help-text.ts';
import { HELP_TEXTS as en } from '../frontend/i18n/help-texts.en.ts';
import { HELP_TEXTS as fr } from '../frontend/i18n/help-texts.fr.ts';

const run = promisify(execFile);
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const outDir = resolve(process.env.KORVEL_HELP_AUDIO_DIR ?? join(root, 'help-audio'));

/** eSpeak NG's French (France) and English (Great Britain) voices. */
const LANGUAGES: readonly { code: 'fr' | 'en'; voice: string; texts: HelpTexts }[] = [
  { code: 'fr', voice: 'fr', texts: fr },
  { code: 'en', voice: 'en', texts: en },
];

/** Writes each capsule's current version into its table's `audioVersion: '…'`. */
function stamp(code: string, texts: HelpTexts): number {
  const file = join(root, 'frontend', 'i18n', `help-texts.${code}.ts`);
  let source = readFileSync(file, 'utf8');
  let changed = 0;
  for (const [id, entry] of Object.entries(texts)) {
    const version = audioVersion(spokenText(entry));
    if (entry.audioVersion === version) continue;
    const key = /^[a-z_$][\w$]*$/i.test(id) ? `${id}: {` : `'${id}': {`;
    const start = source.indexOf(`\n  ${key}`);
    const at = source.indexOf('audioVersion:', start);
    if (start < 0 || at < 0) throw new Error(`${file}: no audioVersion found for "${id}"`);
    const end = source.indexOf('\n', at);
    source = `${source.slice(0, at)}audioVersion: '${version}',${source.slice(end)}`;
    changed++;
  }
  if (changed) writeFileSync(file, source);
  return changed;
}

async function record(text: string, voice: string, target: string): Promise<void> {
  const wav = `${target}.wav`;
  const partial = `${target}.part`;
  try {
    // The text goes through a file, never the command line: no quoting, no length limit.
    writeFileSync(`${target}.txt`, text);
    await run('espeak-ng', ['-v', voice, '-s', '160', '-w', wav, '-f', `${target}.txt`]);
    await run('lame', ['--quiet', '-m', 'm', '-b', '48', wav, partial]);
    renameSync(partial, target);
  } finally {
    for (const leftover of [wav, partial, `${target}.txt`]) rmSync(leftover, { force: true });
  }
}

async function main(): Promise<void> {
  if (process.argv.includes('--stamp')) {
    for (const { code, texts } of LANGUAGES) {
      const changed = stamp(code, texts);
      if (changed) console.log(`help-texts.${code}.ts: ${changed} version(s) stamped; run again to record`);
    }
    return;
  }

  const stale = LANGUAGES.flatMap(({ code, texts }) =>
    Object.entries(texts)
      .filter(([, entry]) => entry.audioVersion !== audioVersion(spokenText(entry)))
      .map(([id]) => `${code}/${id}`),
  );
  if (stale.length) {
    throw new Error(`help texts changed without a new version (${stale.join(', ')}): run "npx tsx scripts/help-recordings.ts --stamp"`);
  }

  const jobs: (() => Promise<void>)[] = [];
  for (const { code, voice, texts } of LANGUAGES) {
    mkdirSync(join(outDir, code), { recursive: true });
    for (const [id, entry] of Object.entries(texts)) {
      const target = join(outDir, code, `${id}.mp3`);
      const side = join(outDir, code, `${id}.version`);
      const version = entry.audioVersion ?? '';
      if (existsSync(target) && existsSync(side) && readFileSync(side, 'utf8').trim() === version) continue;
      jobs.push(async () => {
        await record(spokenText(entry), voice, target);
        writeFileSync(side, `${version}\n`);
      });
    }
  }
  if (!jobs.length) return;

  for (const tool of ['espeak-ng', 'lame']) {
    await run(tool, ['--version']).catch(() => {
      throw new Error(`${tool} is needed to record the spoken help: run scripts/install-deps.sh`);
    });
  }
  console.log(`Recording ${jobs.length} help capsule(s) into ${outDir}`);
  const queue = [...jobs];
  await Promise.all(
    Array.from({ length: 4 }, async () => {
      for (let job = queue.shift(); job; job = queue.shift()) await job();
    }),
  );
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
