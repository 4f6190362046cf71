import { readFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { FastifyInstance, FastifyReply } from 'fastify';
import { notFound } from '../../shared/errors.ts';

/** Where `scripts/help-recordings.ts` writes the recordings, unless HELP_AUDIO_DIR says otherwise. */
export function helpAudioDir(env: NodeJS.ProcessEnv = process.env): string {
  const fromEnv = env.HELP_AUDIO_DIR?.trim();
  return fromEnv ? resolve(fromEnv) : fileURLToPath(new URL('../../../../../help-audio', import.meta.url));
}

/** A recording's name: a capsule id and ".mp3", nothing that could leave the folder. */
const FILE_NAME = /^[a-z0-9]+(?:-[a-z0-9]+)*\.mp3$/;
const LANGUAGES = new Set(['fr', 'en']);

/** The byte range asked for: whole file, a range, or unsatisfiable. */
export type ByteRange = { start: number; end: number } | 'whole' | 'unsatisfiable';

/**
 * A single `bytes=` range of a file of `size` bytes. Several ranges, or a
 * header that is not a byte range, get the whole file, as a server may do.
 */
export function byteRange(header: string | undefined, size: number): ByteRange {
  const match = header === undefined ? null : /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) return 'whole';
  if (match[1] === '') {
    const suffix = Number(match[2]);
    if (suffix === 0 || size === 0) return 'unsatisfiable';
    return { start: Math.max(0, size - suffix), end: size - 1 };
  }
  const start = Number(match[1]);
  const end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
  if (start >= size || end < start) return 'unsatisfiable';
  return { start, end };
}

/**
 * The help audio server's recordings, public as <audio> elements send no
 * token: GET and HEAD of /aide-audio/{fr|en}/{id}.mp3, with byte ranges so the
 * player can seek. The `v` query names the version and changes nothing here.
 */
export async function helpAudioRoutes(app: FastifyInstance, dir = helpAudioDir()): Promise<void> {
  app.get<{ Params: { language: string; file: string } }>('/aide-audio/:language/:file', async (request, reply) => {
    const { language, file } = request.params;
    if (!LANGUAGES.has(language) || !FILE_NAME.test(file)) throw notFound();
    const bytes = await readFile(join(dir, language, file)).catch(() => null);
    if (!bytes) throw notFound();
    return sendRange(reply, bytes, byteRange(request.headers.range, bytes.length));
  });
}

function sendRange(reply: FastifyReply, bytes: Buffer, range: ByteRange): FastifyReply {
  reply.header('accept-ranges', 'bytes').header('cache-control', 'no-cache').type('audio/mpeg');
  if (range === 'unsatisfiable') {
    return reply.code(416).header('content-range', `bytes */${bytes.length}`).send('');
  }
  if (range === 'whole') return reply.send(bytes);
  return reply
    .code(206)
    .header('content-range', `bytes ${range.start}-${range.end}/${bytes.length}`)
    .send(bytes.subarray(range.start, range.end + 1));
}
