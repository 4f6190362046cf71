import type { FastifyRequest } from 'fastify';
import type { Config } from './config.ts';
import { unauthorized } from './errors.ts';
import type { Account } from './seed.ts';
import type { Store } from './store.ts';
import { TokenError, type Tokens } from './tokens.ts';

export interface AppContext {
  config: Config;
  store: Store;
  tokens: Tokens;
}

declare module 'fastify' {
  interface FastifyRequest {
    /** The signed-in account on a protected route, set by `requireAccount`. */
    account: Account | null;
  }
}

/**
 * Guard of every protected route. Only a missing or unusable access token
 * answers 401: the client takes a 401 as "renew the token and retry", so no
 * other failure may use it.
 */
export function requireAccount(context: AppContext) {
  return async (request: FastifyRequest): Promise<void> => {
    const header = request.headers.authorization;
    if (header === undefined || header === '') throw unauthorized('not_authenticated');
    const match = /^Bearer(?:\s+(\S+))?\s*$/i.exec(header);
    if (!match) throw unauthorized('not_authenticated');
    if (match[1] === undefined) throw unauthorized('token_not_valid');
    try {
      request.account = (await context.tokens.verify(match[1], 'access')).account;
    } catch (error) {
      if (error instanceof TokenError) throw unauthorized('token_not_valid');
      throw error;
    }
  };
}

/** The account that `requireAccount` let through. */
export function signedIn(request: FastifyRequest): Account {
  if (!request.account) throw new Error('route is missing its requireAccount guard');
  return request.account;
}
