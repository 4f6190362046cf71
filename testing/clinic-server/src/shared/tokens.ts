import { randomUUID } from 'node:crypto';
import { errors, jwtVerify, SignJWT } from 'jose';
import type { Account } from '../model/accounts.ts';
import type { Store } from './store.ts';

export type TokenType = 'access' | 'refresh';

/**
 * Why a token was refused. "malformed" is kept apart because the refresh
 * endpoint answers a token that is not even a JWT with 400 rather than 401.
 */
export type TokenFault = 'malformed' | 'expired' | 'invalid';

export class TokenError extends Error {
  constructor(readonly fault: TokenFault) {
    super(`token ${fault}`);
  }
}

export interface TokenPair {
  access: string;
  refresh: string;
}

export interface VerifiedToken {
  jti: string;
  account: Account;
}

const COMPACT_JWS = /^[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+$/;

export class Tokens {
  constructor(
    private readonly secret: Uint8Array,
    private readonly store: Store,
  ) {}

  async issue(account: Account, type: TokenType): Promise<string> {
    const ttl = type === 'access' ? this.store.accessTtlSeconds : this.store.refreshTtlSeconds;
    // Expiry to the millisecond (a NumericDate may have a fraction), so that
    // lifetimes below one second can be set for tests.
    const expiresAtMs = Date.now() + Math.round(ttl * 1000);
    const jti = randomUUID();
    const token = await new SignJWT({ token_type: type, user_id: account.id })
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setJti(jti)
      .setSubject(String(account.id))
      .setIssuedAt()
      .setExpirationTime(expiresAtMs / 1000)
      .sign(this.secret);
    if (type === 'refresh') {
      this.store.issuedRefresh.set(jti, { accountId: account.id, expiresAt: expiresAtMs });
    }
    return token;
  }

  async pair(account: Account): Promise<TokenPair> {
    return { access: await this.issue(account, 'access'), refresh: await this.issue(account, 'refresh') };
  }

  /** Checks signature, expiry, kind, revocation and that the account may still sign in. */
  async verify(token: string, type: TokenType): Promise<VerifiedToken> {
    if (!COMPACT_JWS.test(token)) throw new TokenError('malformed');
    let payload;
    try {
      ({ payload } = await jwtVerify(token, this.secret, {
        algorithms: ['HS256'],
        requiredClaims: ['exp', 'jti', 'token_type', 'user_id'],
      }));
    } catch (error) {
      if (error instanceof errors.JWTExpired) throw new TokenError('expired');
      if (error instanceof errors.JWSInvalid || error instanceof errors.JWTInvalid) {
        throw new TokenError('malformed');
      }
      throw new TokenError('invalid');
    }
    // The library compares whole seconds; lifetimes may be shorter.
    if (typeof payload.exp !== 'number' || payload.exp * 1000 <= Date.now()) throw new TokenError('expired');
    if (payload.token_type !== type || typeof payload.jti !== 'string') throw new TokenError('invalid');
    if (type === 'refresh' && this.store.blacklist.has(payload.jti)) throw new TokenError('invalid');
    const account = typeof payload.user_id === 'number' ? this.store.account(payload.user_id) : undefined;
    if (!account || !account.is_active) throw new TokenError('invalid');
    return { jti: payload.jti, account };
  }
}
