/** Whom a visitor may come to see: current stays by location, and active staff. */
import type { FastifyInstance } from 'fastify';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { textParam } from '../../shared/paging.ts';
import { accountName, bySearch, FRONT_DESK_ROLES, ofClinic, requireRole } from '../../shared/rules.ts';
import { TARGETS_LIMIT, visitAccess } from '../visit-access.ts';

export async function visitTargetRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { locate, isStaff } = visitAccess(context);
  // Both before the `{id}` routes, as the real server routes them.
  app.get('/visitors/targets/', async (request) => {
    const account = signedIn(request);
    requireRole(account, FRONT_DESK_ROLES);
    const search = textParam(request, 'search');
    // Found by the patient's name or number as well as the place, but only the place is answered.
    const stays = ofClinic(account, store.data.stays.values())
      .filter((stay) => stay.status === 'admitted')
      .map((stay) => ({ id: stay.id, patient: stay.patient, location: locate(stay.id) }));
    const admissions = bySearch(stays, search, (stay) => {
      const patient = store.data.patients.get(stay.patient);
      return { texts: [stay.location, patient?.first_name ?? '', patient?.last_name ?? '', patient?.patient_number ?? ''] };
    })
      .sort((a, b) => a.location.localeCompare(b.location, 'fr') || a.id - b.id)
      .slice(0, TARGETS_LIMIT)
      .map((stay) => ({ id: stay.id, label: stay.location }));
    const colleagues = [...store.data.accounts.values()].filter((other) => isStaff(other, account.clinic));
    const staff = bySearch(colleagues, search, (other) => ({ texts: [other.first_name, other.last_name, other.username] }))
      .map((other) => ({ id: other.id, label: accountName(other) }))
      .sort((a, b) => a.label.localeCompare(b.label, 'fr') || a.id - b.id)
      .slice(0, TARGETS_LIMIT);
    return { admissions, staff };
  });
}
