import type { FastifyInstance } from 'fastify';
import { bodyOf } from '../../shared/body.ts';
import type { AppContext } from '../../shared/context.ts';
import { invalidField, requiredField } from '../../shared/errors.ts';
import { controlRoute } from './control-route.ts';

const FORCEABLE_METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'];

/** Answers a test imposes on the API, and the log of the requests it was sent. */
export async function forcedAnswerRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const route = controlRoute(app);

  // Every call of `method` to `path` (under the API, query aside) answers `status` and `body` until cleared or reset;
  // with `once`, only the next such call does.
  route('POST', '/force-answer', async (request) => {
    const body = bodyOf(request);
    const method = body.method;
    if (typeof method !== 'string' || !FORCEABLE_METHODS.includes(method.toUpperCase())) throw invalidField('method');
    const path = body.path;
    if (typeof path !== 'string' || !path.startsWith('/')) throw invalidField('path');
    const status = body.status;
    if (typeof status !== 'number' || !Number.isInteger(status) || status < 200 || status > 599) throw invalidField('status');
    const once = body.once ?? false;
    if (typeof once !== 'boolean') throw invalidField('once');
    const call = `${method.toUpperCase()} ${path}`;
    store.forcedAnswers.set(call, { status, body: body.body ?? null, once });
    return { call, status, once };
  });

  route('DELETE', '/force-answer', async (_request, reply) => {
    store.forcedAnswers.clear();
    return reply.code(204).send();
  });

  // The dashboard's figures answer `stats` as given (any shape, to try the client's edges) until null or a reset.
  route('POST', '/dashboard-stats', async (request) => {
    const stats = bodyOf(request).stats;
    if (stats === undefined) throw requiredField('stats');
    store.fixedDashboardStats = stats;
    return { stats };
  });

  route('GET', '/requests', async () => store.requestLog);

  route('DELETE', '/requests', async (_request, reply) => {
    store.requestLog.length = 0;
    return reply.code(204).send();
  });
}
