import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../../shared/context.ts';
import { forcedAnswerRoutes } from './answer-controls.ts';
import { serverRecordRoutes } from './record-controls.ts';
import { serverStateRoutes } from './state-controls.ts';

/** Controls for automated tests; mounted outside the API, and only when enabled. */
export async function testControlRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  await serverStateRoutes(app, context);
  await forcedAnswerRoutes(app, context);
  await serverRecordRoutes(app, context);
}
