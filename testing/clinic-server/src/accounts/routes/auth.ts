import type { FastifyInstance } from 'fastify';
import { currentUser } from './accounts.ts';
import { recordAudit } from '../../audit/audit.ts';
import { bodyOf, requiredEmail, requiredText } from '../../shared/body.ts';
import type { AppContext } from '../../shared/context.ts';
import { ApiFailure, invalidField, requiredField, unauthorized } from '../../shared/errors.ts';
import { verifyPassword } from '../../shared/passwords.ts';
import { TokenError } from '../../shared/tokens.ts';

/** The refresh token of a body, checked; failures as the refresh and logout calls answer them. */
async function verifiedRefresh(context: AppContext, body: Record<string, unknown>) {
  const value = body.refresh;
  if (value === undefined || value === null || value === '') throw requiredField('refresh');
  if (typeof value !== 'string') throw invalidField('refresh', 'token_malformed');
  try {
    return await context.tokens.verify(value, 'refresh');
  } catch (error) {
    if (!(error instanceof TokenError)) throw error;
    if (error.fault === 'malformed') throw invalidField('refresh', 'token_malformed');
    throw unauthorized('token_not_valid');
  }
}

export async function authRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store, tokens } = context;

  app.post('/auth/token/', async (request) => {
    const body = bodyOf(request);
    const email = requiredEmail(body);
    const password = requiredText(body, 'password');
    const account = store.accountByEmail(email);
    // One answer for an unknown address, a wrong password and a closed
    // account, so the sign-in page reveals nothing about who has an account.
    if (!account || !verifyPassword(password, account.password) || !account.is_active) {
      // Written to the journal of the account's clinic; an unknown address has none.
      if (account) recordAudit(store.data, account, 'login_failed', 'User', account.id);
      throw new ApiFailure(401, 'invalid_credentials', 'invalid_credentials');
    }
    recordAudit(store.data, account, 'login', 'User', account.id);
    return { ...(await tokens.pair(account)), user: currentUser(request, context, account) };
  });

  app.post('/auth/token/refresh/', async (request, reply) => {
    switch (store.refreshStatus) {
      case 400:
        throw invalidField('refresh', 'token_malformed');
      case 401:
        throw unauthorized('token_not_valid');
      case 503:
        // What a gateway in front of the real server sends: no JSON message,
        // so the client describes the failure by its status.
        return reply.code(503).type('text/plain; charset=utf-8').send('Service Unavailable');
    }
    const { jti, account } = await verifiedRefresh(context, bodyOf(request));
    // Rotation: the used refresh token is spent and a new one comes back.
    store.blacklist.add(jti);
    store.issuedRefresh.delete(jti);
    return tokens.pair(account);
  });

  // Public, as the client may send it with an access token that has just run out.
  app.post('/auth/logout/', async (request) => {
    const { jti, account } = await verifiedRefresh(context, bodyOf(request));
    store.blacklist.add(jti);
    store.issuedRefresh.delete(jti);
    recordAudit(store.data, account, 'logout', 'User', account.id);
    return {};
  });
}
