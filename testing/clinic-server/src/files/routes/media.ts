import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../shared/context.ts';
import { notFound } from '../../shared/errors.ts';

/**
 * Logos and photos. Public, as images are fetched by <img> elements, which
 * send no bearer token; their addresses are not guessable for uploads.
 */
export async function mediaRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  app.get<{ Params: { '*': string } }>('/media/*', async (request, reply) => {
    const file = context.store.data.media.get(`/media/${request.params['*']}`);
    if (!file) throw notFound();
    return reply.type(file.contentType).header('cache-control', 'no-cache').send(file.bytes);
  });
}
