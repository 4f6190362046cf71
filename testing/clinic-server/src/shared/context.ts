import type { FastifyRequest } from 'fastify';
import type { Account } from '../model/accounts.ts';
import type { Config } from './config.ts';
import type { Store } from './store.ts';
import type { Tokens } from './tokens.ts';

export interface AppContext {
  config: Config;
  store: Store;
  tokens: Tokens;
}

declare module 'fastify' {
  interface FastifyRequest {
    /** The signed-in account, set by the gate on every call that is not public. */
    account: Account | null;
  }
}

/** The account that the gate let through. */
export function signedIn(request: FastifyRequest): Account {
  if (!request.account) throw new Error('a public call reads the signed-in account');
  return request.account;
}
