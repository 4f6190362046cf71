import type { FastifyInstance } from 'fastify';
import { search } from '../search.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { languageOf } from '../../shared/errors.ts';
import { textParam } from '../../shared/paging.ts';
import { requireRole, STAFF_ROLES } from '../../shared/rules.ts';

export async function searchRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  app.get('/search/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return search(context.store, account, textParam(request, 'q'), languageOf(request));
  });
}
