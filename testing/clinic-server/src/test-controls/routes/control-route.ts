import type { FastifyInstance, RouteHandlerMethod } from 'fastify';

export type ControlRoute = (method: 'GET' | 'POST' | 'DELETE', url: string, handler: RouteHandlerMethod) => void;

/** Adds a control under its path with and without a trailing slash: callers need not remember which. */
export function controlRoute(app: FastifyInstance): ControlRoute {
  return (method, url, handler) => {
    for (const path of [url, `${url}/`]) app.route({ method, url: path, handler });
  };
}
