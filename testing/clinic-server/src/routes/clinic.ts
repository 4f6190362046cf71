import type { FastifyInstance, FastifyRequest } from 'fastify';
import { requireAccount, signedIn, type AppContext } from '../context.ts';
import { notFound } from '../errors.ts';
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
  const guard = { preHandler: requireAccount(context) };

  app.get<{ Params: { id: string } }>('/clinics/:id/', guard, async (request) => {
    const account = signedIn(request);
    // Every answer is scoped to the user's own clinic: another one does not exist for them.
    const id = /^\d+$/.test(request.params.id) ? Number(request.params.id) : NaN;
    const clinic = id === account.clinic ? context.store.clinic(id) : undefined;
    if (!clinic) throw notFound();
    return clinicRecord(request, clinic);
  });
}
