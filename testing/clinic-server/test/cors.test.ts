import assert from 'node:assert/strict';
import { type IncomingHttpHeaders, request as httpRequest } from 'node:http';
import type { AddressInfo } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { API, harness, type Harness } from './helpers.ts';

let h: Harness;
let port: number;
before(async () => {
  h = await harness();
  await h.app.listen({ host: '127.0.0.1', port: 0 });
  port = (h.app.server.address() as AddressInfo).port;
});
after(() => h.app.close());

// node:http rather than fetch: a browser's Origin and preflight headers are
// sent exactly as written.
function send(method: string, path: string, headers: Record<string, string>): Promise<{ status: number; headers: IncomingHttpHeaders }> {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: '127.0.0.1', port, method, path, headers }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: res.headers }));
    });
    req.on('error', reject);
    req.end();
  });
}

function preflight(origin: string, method = 'GET') {
  return send('OPTIONS', `${API}/accounts/me/`, {
    origin,
    'access-control-request-method': method,
    'access-control-request-headers': 'authorization,content-type,accept-language',
  });
}

describe('cross-origin access', () => {
  const allowed = [
    'korvel://localhost',
    'http://localhost:4200',
    'http://127.0.0.1:4200',
    'http://127.0.0.1:39017',
    'http://localhost:5173',
  ];
  for (const origin of allowed) {
    it(`answers a preflight from ${origin}`, async () => {
      const response = await preflight(origin, 'PATCH');
      assert.equal(response.status, 204);
      assert.equal(response.headers['access-control-allow-origin'], origin);
      const methods = String(response.headers['access-control-allow-methods']).split(/,\s*/);
      for (const method of ['GET', 'POST', 'PUT', 'PATCH', 'DELETE']) assert.ok(methods.includes(method), method);
      const headers = String(response.headers['access-control-allow-headers']).toLowerCase().split(/,\s*/);
      for (const header of ['authorization', 'content-type', 'accept-language']) assert.ok(headers.includes(header), header);
    });
  }

  const refused = [
    'https://localhost:4200',
    'http://localhost.example.com:4200',
    'http://192.168.1.10:4200',
    'korvel://elsewhere',
    'null',
  ];
  for (const origin of refused) {
    it(`grants nothing to ${origin}`, async () => {
      const response = await preflight(origin);
      assert.equal(response.headers['access-control-allow-origin'], undefined);
    });
  }

  it('lets the page read failures too, so a 401 reaches the client as a 401', async () => {
    const response = await send('GET', `${API}/accounts/me/`, { origin: 'korvel://localhost' });
    assert.equal(response.status, 401);
    assert.equal(response.headers['access-control-allow-origin'], 'korvel://localhost');
    const unknown = await send('GET', `${API}/nowhere/`, { origin: 'korvel://localhost' });
    assert.equal(unknown.status, 404);
    assert.equal(unknown.headers['access-control-allow-origin'], 'korvel://localhost');
  });
});
