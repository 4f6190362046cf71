/**
 * Starts the stand-in behind a recording proxy: every call it receives (CORS
 * preflights aside) is written, in the order it arrived, to one JSON-lines
 * file per stand-in in `RECORD_DIR`, with the headers that change an answer,
 * the body and, for a JSON answer, the answer (so a replay can tell which of
 * its own tokens stands for a recorded one).
 *
 * Prints the stand-in's own "listening on" line with the proxy's port, so
 * whatever starts the stand-in can start this instead, unchanged.
 */
import { spawn } from 'node:child_process';
import { createWriteStream, mkdirSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { RECORDED_HEADERS, type RecordedCall } from './recording.ts';

// RECORD_STAND_IN_DIR: a copy of the stand-in to record, so that the sources can change during a long run.
const serverDir = process.env.RECORD_STAND_IN_DIR ?? resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const recordDir = process.env.RECORD_DIR;
if (!recordDir) {
  console.error('record: RECORD_DIR is not set');
  process.exit(1);
}
mkdirSync(recordDir, { recursive: true });
const out = createWriteStream(join(recordDir, `${Date.now()}-${process.pid}.jsonl`));

const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
  cwd: serverDir,
  env: { ...process.env, PORT: '0' },
  stdio: ['ignore', 'pipe', 'inherit'],
});
const upstream = await new Promise<URL>((ready, fail) => {
  let output = '';
  child.stdout!.on('data', (chunk: Buffer) => {
    output += chunk.toString();
    const match = /listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(output);
    if (match) ready(new URL(match[1]!));
  });
  child.once('exit', (code) => fail(new Error(`the stand-in stopped at start (exit ${code})\n${output}`)));
});
child.stdout!.resume();

let sequence = 0;
const proxy = createServer((incoming, outgoing) => {
  const parts: Buffer[] = [];
  incoming.on('data', (chunk: Buffer) => parts.push(chunk));
  incoming.on('end', () => {
    const body = Buffer.concat(parts);
    const call: RecordedCall = {
      seq: sequence++,
      method: incoming.method ?? 'GET',
      url: incoming.url ?? '/',
      headers: Object.fromEntries(
        RECORDED_HEADERS.filter((name) => incoming.headers[name] !== undefined).map((name) => [name, String(incoming.headers[name])]),
      ),
      body: body.length ? body.toString('base64') : null,
      status: 0,
      contentType: null,
      answer: null,
    };
    const forward = httpRequest(
      { host: upstream.hostname, port: upstream.port, method: incoming.method, path: incoming.url, headers: incoming.headers },
      (answer) => {
        outgoing.writeHead(answer.statusCode ?? 502, answer.headers);
        const answerParts: Buffer[] = [];
        answer.on('data', (chunk: Buffer) => {
          answerParts.push(chunk);
          outgoing.write(chunk);
        });
        answer.on('end', () => {
          outgoing.end();
          if (call.method === 'OPTIONS') return;
          call.status = answer.statusCode ?? 0;
          call.contentType = answer.headers['content-type'] ?? null;
          if (call.contentType?.includes('json')) {
            const text = Buffer.concat(answerParts).toString('utf8');
            if (text.length < 2_000_000) call.answer = text;
          }
          out.write(`${JSON.stringify(call)}\n`);
        });
      },
    );
    forward.on('error', () => outgoing.destroy());
    forward.end(body);
  });
});
// The proxy takes the port asked of the stand-in (a fixed one for a program window), the stand-in behind it any.
await new Promise<void>((done) => proxy.listen(Number(process.env.PORT ?? 0), '127.0.0.1', done));
const address = proxy.address();
const port = typeof address === 'object' && address ? address.port : 0;
console.log(`clinic stand-in listening on http://127.0.0.1:${port}/api/v1/ (recording to ${recordDir})`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    child.kill('SIGTERM');
    proxy.close();
    out.end(() => process.exit(0));
  });
}
