import type { FastifyRequest } from 'fastify';

/** Scheme, host and port the request came to, for absolute addresses in answers. */
export function serverOrigin(request: FastifyRequest): string {
  return `${request.protocol}://${request.host}`;
}

/**
 * The client's page lives on another origin (the desktop host's scheme), so
 * image addresses must name this server.
 */
export function mediaUrl(request: FastifyRequest, path: string | null): string | null {
  return path === null ? null : serverOrigin(request) + path;
}
