import type { FastifyInstance, FastifyRequest } from 'fastify';
import { signedIn, type AppContext } from '../context.ts';
import { notFound } from '../errors.ts';
import { pathId } from '../rules.ts';
import type { Clinic } from '../seed.ts';
import { mediaUrl } from '../urls.ts';

export function clinicRecord(request: FastifyRequest, clinic: Clinic) {
  return {
    ...clinic,
    logo_light: mediaUrl(request, clinic.logo_light),
    logo_dark: mediaUrl(request, clinic.logo_dark),
    logo_print: mediaUrl(request, clinic.logo_print),
    favicon: mediaUrl(request, clinic.favicon),
  };
}

export async function clinicRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  app.get<{ Params: { id: string } }>('/clinics/:id/', async (request) => {
    const account = signedIn(request);
    // Every answer is scoped to the user's own clinic: another one does not exist for them.
    const id = pathId(request.params.id);
    const clinic = id === account.clinic ? context.store.clinic(id) : undefined;
    if (!clinic) throw notFound();
    return clinicRecord(request, clinic);
  });
}
