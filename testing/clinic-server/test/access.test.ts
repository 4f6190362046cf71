import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { SignJWT } from 'jose';
import { API, bearer, me, signIn, standInForTests } from './helpers.ts';

const h = standInForTests();

function sign(claims: Record<string, unknown>, expSeconds: number, key = h.context.config.jwtSecret): Promise<string> {
  return new SignJWT({ token_type: 'access', user_id: 1, jti: 'a-test-token', ...claims })
    .setProtectedHeader({ alg: 'HS256' })
    .setIssuedAt()
    .setExpirationTime(expSeconds)
    .sign(key);
}

const now = () => Math.floor(Date.now() / 1000);

describe('access token on a protected route', () => {
  const faults: { name: string; header: () => Promise<string | undefined> }[] = [
    { name: 'no Authorization header', header: async () => undefined },
    { name: 'the scheme alone', header: async () => 'Bearer' },
    { name: 'another scheme', header: async () => `Token ${(await signIn(h.app, 'admin')).access}` },
    { name: 'a token that is not a JWT', header: async () => 'Bearer abc.def' },
    { name: 'a token of random segments', header: async () => 'Bearer aaaa.bbbb.cccc' },
    { name: 'an expired token', header: async () => `Bearer ${await sign({}, now() - 5)}` },
    { name: 'a token signed with another key', header: async () => `Bearer ${await sign({}, now() + 60, new Uint8Array(32).fill(7))}` },
    { name: 'a refresh token', header: async () => `Bearer ${(await signIn(h.app, 'admin')).refresh}` },
    { name: 'a token for an unknown account', header: async () => `Bearer ${await sign({ user_id: 999 }, now() + 60)}` },
    {
      name: 'a token whose signature is missing',
      header: async () => `Bearer ${(await signIn(h.app, 'admin')).access.replace(/\.[^.]+$/, '.')}`,
    },
    {
      name: 'an unsigned token',
      header: async () => {
        const enc = (value: object) => Buffer.from(JSON.stringify(value)).toString('base64url');
        return `Bearer ${enc({ alg: 'none' })}.${enc({ token_type: 'access', user_id: 1, jti: 'x', exp: now() + 60 })}.`;
      },
    },
  ];
  for (const fault of faults) {
    it(`answers ${fault.name} with 401`, async () => {
      const header = await fault.header();
      const response = await h.app.inject({
        method: 'GET',
        url: `${API}/accounts/me/`,
        headers: header === undefined ? {} : { authorization: header },
      });
      assert.equal(response.statusCode, 401);
      const body = response.json();
      assert.ok(body.code === 'not_authenticated' || body.code === 'token_not_valid');
      // No `message`: the client then shows its own "session expired" text.
      assert.equal(body.message, undefined);
    });
  }

  it('accepts a token signed with the server key for an active account', async () => {
    const response = await h.app.inject({
      method: 'GET',
      url: `${API}/accounts/me/`,
      headers: { authorization: `bearer ${await sign({}, now() + 60)}` },
    });
    assert.equal(response.statusCode, 200);
    assert.equal(response.json().username, 'admin');
  });

  it('refuses the access token of an account closed meanwhile', async () => {
    const session = await signIn(h.app, 'secretary');
    h.context.store.accountByEmail('secretary@demo.korvel.test')!.is_active = false;
    assert.equal((await me(h.app, session.access)).statusCode, 401);
  });
});

describe('statuses other than 401 with a good token', () => {
  it('answers an unknown address under the API with 404', async () => {
    const session = await signIn(h.app, 'admin');
    const response = await h.app.inject({ method: 'GET', url: `${API}/no-such-thing/`, headers: bearer(session.access) });
    assert.equal(response.statusCode, 404);
    assert.equal(response.json().code, 'not_found');
  });

  it('answers another clinic, or an identifier that is not a number, with 404', async () => {
    const session = await signIn(h.app, 'admin');
    for (const id of ['2', 'abc']) {
      const response = await h.app.inject({ method: 'GET', url: `${API}/clinics/${id}/`, headers: bearer(session.access) });
      assert.equal(response.statusCode, 404, id);
    }
  });
});
