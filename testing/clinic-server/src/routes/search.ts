import type { FastifyInstance } from 'fastify';
import { signedIn, type AppContext } from '../context.ts';
import { languageOf } from '../errors.ts';
import { textParam } from '../paging.ts';
import { STAFF_ROLES, requireRole } from '../rules.ts';
import { search } from '../search.ts';

export async function searchRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  app.get('/search/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return search(context.store, account, textParam(request, 'q'), languageOf(request));
  });
}
