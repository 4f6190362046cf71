/**
 * Plays recordings made by `record.ts` to two fresh stand-ins at once, one
 * built from a git revision and one from the working tree, call by call in
 * the recorded order, and compares their answers: status, content type and
 * body, with times, tokens and generated names masked. A token or generated
 * name that a recorded answer handed out is replaced, in every later call,
 * by what each replaying server handed out in its place.
 *
 *   npx tsx scripts/replay/replay.ts [--old <revision>] [--jobs N] <recording folder or files…>
 *
 * Prints each difference (at most `--show` of them) and a summary; exits 1
 * when any answer differs.
 */
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { isDeepStrictEqual } from 'node:util';
import { PDFDocument } from 'pdf-lib';
import type { RecordedCall } from './recording.ts';
import { pdfText } from '../../test/pdf-text.ts';

const serverDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const repoRoot = resolve(serverDir, '../..');

const args = process.argv.slice(2);
function option(name: string, fallback: string): string {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [, value] = args.splice(at, 2);
  return value!;
}
const oldRevision = option('--old', 'main');
const jobs = Number(option('--jobs', '3'));
const show = Number(option('--show', '40'));
const recordings = args.flatMap((path) =>
  statSync(path).isDirectory()
    ? readdirSync(path)
        .filter((name) => name.endsWith('.jsonl'))
        .sort()
        .map((name) => join(path, name))
    : [path],
);
if (recordings.length === 0) {
  console.error('replay: name a recording folder or files');
  process.exit(2);
}

// The old stand-in: its sources at that revision beside the working tree's packages.
const oldTree = mkdtempSync(join(tmpdir(), 'stand-in-old-'));
execFileSync('sh', ['-c', `git -C "${repoRoot}" archive "${oldRevision}" testing/clinic-server | tar -x -C "${oldTree}"`]);
const oldServerDir = join(oldTree, 'testing/clinic-server');
symlinkSync(join(serverDir, 'node_modules'), join(oldServerDir, 'node_modules'));

interface Server {
  url: string;
  child: ChildProcess;
  /** Recorded token or generated name → this server's own. */
  tokens: Map<string, string>;
}

async function startServer(dir: string): Promise<Server> {
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
    cwd: dir,
    env: { ...process.env, PORT: '0', TEST_CONTROLS: '1', HELP_AUDIO_DIR: process.env.HELP_AUDIO_DIR ?? join(repoRoot, 'help-audio') },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const url = await new Promise<string>((ready, fail) => {
    let output = '';
    const take = (chunk: Buffer) => {
      output += chunk.toString();
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(output);
      if (match) ready(match[1]!);
    };
    child.stdout!.on('data', take);
    child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
    child.once('exit', (code) => fail(new Error(`a stand-in in ${dir} stopped at start (exit ${code})\n${output}`)));
  });
  child.stdout!.resume();
  child.stderr!.resume();
  return { url, child, tokens: new Map() };
}

/** Pieces of text that may be a token or a generated name: long, with letters and digits, not a date. */
const PIECE = /[A-Za-z0-9_\-.]{12,}/g;
function generated(piece: string): boolean {
  return /[A-Za-z]/.test(piece) && /\d/.test(piece) && !/^\d{4}-\d{2}-\d{2}/.test(piece);
}

/** Short generated codes (a verification code) are sent back as a JSON string of their own. */
const QUOTED_CODE = /"(\d{4,8})"/g;

function substitute(text: string, tokens: Map<string, string>): string {
  return text.replace(PIECE, (piece) => tokens.get(piece) ?? piece).replace(QUOTED_CODE, (quoted, code: string) => {
    const mine = tokens.get(code);
    return mine === undefined ? quoted : `"${mine}"`;
  });
}

/** Learns, from a recorded answer and a replayed one, which of the server's pieces stand for the recorded ones. */
function learn(recorded: unknown, replayed: unknown, tokens: Map<string, string>): void {
  if (typeof recorded === 'string' && typeof replayed === 'string') {
    const mine = replayed.match(PIECE) ?? [];
    const theirs = recorded.match(PIECE) ?? [];
    if (mine.length !== theirs.length) return;
    theirs.forEach((piece, index) => {
      if (piece !== mine[index] && generated(piece)) tokens.set(piece, mine[index]!);
    });
  } else if (Array.isArray(recorded) && Array.isArray(replayed)) {
    recorded.forEach((item, index) => learn(item, replayed[index], tokens));
  } else if (recorded && replayed && typeof recorded === 'object' && typeof replayed === 'object') {
    for (const [key, value] of Object.entries(recorded)) {
      const mine = (replayed as Record<string, unknown>)[key];
      if (key === 'code' && typeof value === 'string' && typeof mine === 'string' && /^\d{4,8}$/.test(value)) tokens.set(value, mine);
      else learn(value, mine, tokens);
    }
  }
}

interface Answer {
  status: number;
  contentType: string;
  body: Buffer;
}

async function send(server: Server, call: RecordedCall): Promise<Answer> {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(call.headers)) headers[name] = substitute(value, server.tokens);
  let body: Buffer | undefined = call.body === null ? undefined : Buffer.from(call.body, 'base64');
  if (body && !/multipart|octet-stream|image\//.test(call.headers['content-type'] ?? '')) {
    body = Buffer.from(substitute(body.toString('utf8'), server.tokens));
  }
  const response = await fetch(server.url + substitute(call.url, server.tokens), {
    method: call.method,
    headers,
    body: body && call.method !== 'GET' && call.method !== 'HEAD' ? new Uint8Array(body) : undefined,
    redirect: 'manual',
  });
  return {
    status: response.status,
    contentType: response.headers.get('content-type') ?? '',
    body: Buffer.from(await response.arrayBuffer()),
  };
}

const MASKED_FIELDS = new Set(['access', 'refresh', 'jti', 'expires_at', 'created_at', 'updated_at', 'time']);
/** A verification code is generated; an error's `code` is not, and is compared. */
const GENERATED_CODE = /^\d{4,8}$/;
const INSTANT = /\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?/g;
function maskText(text: string): string {
  return text
    .replace(/eyJ[\w-]+\.[\w-]+\.[\w-]+/g, '<jwt>')
    .replace(/http:\/\/127\.0\.0\.1:\d+/g, '<origin>')
    .replace(INSTANT, '<instant>')
    .replace(/sha256:[0-9a-f]{16}/g, 'sha256:<fingerprint>')
    .replace(/\b[0-9a-f]{40}\b/g, '<hex>')
    .replace(/-[0-9a-f]{12}\./g, '-<random>.')
    .replace(/(code(?: de vérification)? (?:est|is)) \d{6}/g, '$1 <code>');
}
function maskJson(value: unknown): unknown {
  if (typeof value === 'string') return maskText(value);
  if (Array.isArray(value)) return value.map(maskJson);
  if (value && typeof value === 'object') {
    return Object.fromEntries(
      Object.entries(value).map(([key, item]) => [
        key,
        (MASKED_FIELDS.has(key) && item !== null) || (key === 'code' && typeof item === 'string' && GENERATED_CODE.test(item)) ? '<masked>' : maskJson(item),
      ]),
    );
  }
  return value;
}

async function pdfPages(bytes: Buffer): Promise<string> {
  try {
    const { pages } = await pdfText(bytes);
    const document = await PDFDocument.load(bytes);
    return maskText(JSON.stringify({ pages, count: document.getPageCount() }));
  } catch (error) {
    return `unreadable PDF: ${(error as Error).message}`;
  }
}

/** Null when the two answers agree once masked, else what differs. */
async function difference(old: Answer, now: Answer): Promise<string | null> {
  if (old.status !== now.status) return `status ${old.status} → ${now.status}\n  ${old.body.toString().slice(0, 300)}\n  ${now.body.toString().slice(0, 300)}`;
  if (old.contentType !== now.contentType) return `content type ${old.contentType} → ${now.contentType}`;
  if (old.contentType.includes('json')) {
    const [a, b] = [maskJson(JSON.parse(old.body.toString())), maskJson(JSON.parse(now.body.toString()))];
    return isDeepStrictEqual(a, b) ? null : `body\n  ${JSON.stringify(a).slice(0, 600)}\n  ${JSON.stringify(b).slice(0, 600)}`;
  }
  if (old.contentType.includes('pdf')) {
    if (old.body.equals(now.body)) return null;
    const [a, b] = [await pdfPages(old.body), await pdfPages(now.body)];
    return a === b ? null : `PDF text\n  ${a.slice(0, 600)}\n  ${b.slice(0, 600)}`;
  }
  if (/^text\/|csv/.test(old.contentType)) {
    const [a, b] = [maskText(old.body.toString()), maskText(now.body.toString())];
    return a === b ? null : `text\n  ${a.slice(0, 600)}\n  ${b.slice(0, 600)}`;
  }
  return old.body.equals(now.body) ? null : `${old.contentType} bytes differ (${old.body.length} / ${now.body.length})`;
}

interface Tally {
  calls: number;
  differences: number;
  byRoute: Map<string, number>;
}
const tally: Tally = { calls: 0, differences: 0, byRoute: new Map() };
let shown = 0;

function route(call: RecordedCall): string {
  return `${call.method} ${call.url.split('?')[0]!.replace(/\/\d+(?=\/|$)/g, '/{id}')}`;
}

async function replay(file: string): Promise<void> {
  const calls = readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line) as RecordedCall)
    .sort((a, b) => a.seq - b.seq);
  const [old, now] = await Promise.all([startServer(oldServerDir), startServer(serverDir)]);
  try {
    for (const call of calls) {
      const [a, b] = await Promise.all([send(old, call), send(now, call)]);
      tally.calls++;
      if (call.answer !== null) {
        try {
          const recorded = JSON.parse(call.answer);
          if (a.contentType.includes('json')) learn(recorded, JSON.parse(a.body.toString()), old.tokens);
          if (b.contentType.includes('json')) learn(recorded, JSON.parse(b.body.toString()), now.tokens);
        } catch {
          // An answer that is not JSON after all hands out nothing.
        }
      }
      const differs = await difference(a, b);
      if (differs) {
        tally.differences++;
        tally.byRoute.set(route(call), (tally.byRoute.get(route(call)) ?? 0) + 1);
        if (shown++ < show) console.log(`${file.split('/').pop()} #${call.seq} ${call.method} ${call.url}: ${differs}`);
      }
    }
  } finally {
    old.child.kill('SIGTERM');
    now.child.kill('SIGTERM');
  }
}

const queue = [...recordings];
await Promise.all(
  Array.from({ length: Math.max(1, jobs) }, async () => {
    for (let file = queue.shift(); file; file = queue.shift()) await replay(file);
  }),
);
rmSync(oldTree, { recursive: true, force: true });

console.log(`\n${recordings.length} recordings, ${tally.calls} calls compared (${oldRevision} against the working tree), ${tally.differences} differ`);
for (const [name, count] of [...tally.byRoute].sort((a, b) => b[1] - a[1])) console.log(`  ${count}\t${name}`);
process.exit(tally.differences ? 1 : 0);
