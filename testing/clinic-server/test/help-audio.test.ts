import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import type { FastifyInstance } from 'fastify';
import { byteRange } from '../src/files/routes/help-audio.ts';
import { harness } from './helpers.ts';

describe('help recordings under /aide-audio', () => {
  const dir = mkdtempSync(join(tmpdir(), 'help-audio-'));
  const bytes = Buffer.from(Array.from({ length: 100 }, (_, i) => i));
  let app: FastifyInstance;

  before(async () => {
    mkdirSync(join(dir, 'fr'));
    writeFileSync(join(dir, 'fr', 'demarrer.mp3'), bytes);
    writeFileSync(join(dir, 'fr', 'demarrer.version'), 'abc\n');
    writeFileSync(join(dir, 'secret.mp3'), bytes);
    process.env.HELP_AUDIO_DIR = dir;
    ({ app } = await harness());
  });
  after(async () => {
    delete process.env.HELP_AUDIO_DIR;
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it('answers the whole file, a range, a suffix and an open-ended range, without a token', async () => {
    const cases: { range?: string; status: number; body: Buffer; contentRange?: string }[] = [
      { status: 200, body: bytes },
      { range: 'bytes=10-19', status: 206, body: bytes.subarray(10, 20), contentRange: 'bytes 10-19/100' },
      { range: 'bytes=90-', status: 206, body: bytes.subarray(90), contentRange: 'bytes 90-99/100' },
      { range: 'bytes=-5', status: 206, body: bytes.subarray(95), contentRange: 'bytes 95-99/100' },
      { range: 'bytes=95-500', status: 206, body: bytes.subarray(95), contentRange: 'bytes 95-99/100' },
    ];
    for (const { range, status, body, contentRange } of cases) {
      const response = await app.inject({
        method: 'GET',
        url: '/aide-audio/fr/demarrer.mp3?v=0123456789ab',
        headers: range ? { range } : {},
      });
      assert.equal(response.statusCode, status, range);
      assert.equal(response.headers['content-type'], 'audio/mpeg');
      assert.equal(response.headers['accept-ranges'], 'bytes');
      assert.equal(response.headers['content-range'], contentRange);
      assert.deepEqual(response.rawPayload, body, range);
    }
  });

  it('refuses a range past the end with 416 and the size', async () => {
    for (const range of ['bytes=100-', 'bytes=50-10']) {
      const response = await app.inject({ method: 'GET', url: '/aide-audio/fr/demarrer.mp3', headers: { range } });
      assert.equal(response.statusCode, 416, range);
      assert.equal(response.headers['content-range'], 'bytes */100');
    }
  });

  it('answers HEAD with the headers and no body', async () => {
    const response = await app.inject({ method: 'HEAD', url: '/aide-audio/fr/demarrer.mp3' });
    assert.equal(response.statusCode, 200);
    assert.equal(response.headers['content-length'], '100');
    assert.equal(response.headers['content-type'], 'audio/mpeg');
    assert.equal(response.rawPayload.length, 0);
  });

  it('answers 404 for any other name', async () => {
    for (const url of [
      '/aide-audio/en/demarrer.mp3',
      '/aide-audio/de/demarrer.mp3',
      '/aide-audio/fr/demarrer.version',
      '/aide-audio/fr/absent.mp3',
      '/aide-audio/fr/..%2Fsecret.mp3',
      '/aide-audio/fr/../secret.mp3',
      '/aide-audio/secret.mp3',
    ]) {
      const response = await app.inject({ method: 'GET', url });
      assert.equal(response.statusCode, 404, url);
    }
    assert.equal((await app.inject({ method: 'HEAD', url: '/aide-audio/fr/absent.mp3' })).statusCode, 404);
  });

  it('reads a range header as a server may', () => {
    assert.equal(byteRange(undefined, 10), 'whole');
    assert.equal(byteRange('bytes=0-1,4-5', 10), 'whole');
    assert.equal(byteRange('items=0-1', 10), 'whole');
    assert.equal(byteRange('bytes=-0', 10), 'unsatisfiable');
    assert.equal(byteRange('bytes=0-', 0), 'unsatisfiable');
    assert.deepEqual(byteRange('bytes=-50', 10), { start: 0, end: 9 });
  });
});
