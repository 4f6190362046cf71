import type { FastifyReply, FastifyRequest } from 'fastify';
import type { AppContext } from '../shared/context.ts';

/** Answers a call that a test has forced, before anything else looks at it. */
export function forcedAnswers(context: AppContext, prefix: string) {
  return async (request: FastifyRequest, reply: FastifyReply): Promise<FastifyReply | undefined> => {
    if (context.store.forcedAnswers.size === 0) return undefined;
    const path = request.url.split('?')[0]!;
    const call = `${request.method} ${path.startsWith(prefix) ? path.slice(prefix.length) : path}`;
    const forced = context.store.forcedAnswers.get(call);
    if (!forced) return undefined;
    if (forced.once) context.store.forcedAnswers.delete(call);
    return forced.body === null ? reply.code(forced.status).send() : reply.code(forced.status).send(forced.body);
  };
}
