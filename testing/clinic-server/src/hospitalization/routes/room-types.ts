/** Room types and their nightly rates: read by the ward's staff, set up by an administrator. */
import type { FastifyInstance } from 'fastify';
import { STRUCTURE_LIMITS } from '../hospitalization.ts';
import {
  archiveRoutes,
  readRoutes,
  structureToChange,
  roomTypeRecord,
  sortRoomTypes,
  structureText,
  WARD_ADMIN_ROLES,
} from '../wards.ts';
import type { RoomType } from '../../model/hospitalization.ts';
import { parseMoney } from '../../model/money.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, requiredField } from '../../shared/errors.ts';
import { nextId, requireRole } from '../../shared/rules.ts';

const PATH = '/hospitalization/room-types/';

/** A rate in hundredths, sent as decimal text or a number; undefined when a change leaves it out. */
function rateOf(body: Record<string, unknown>, creating: boolean): number | undefined {
  const value = body.nightly_rate;
  if (value === undefined && !creating) return undefined;
  if (value === undefined || value === null || value === '') throw requiredField('nightly_rate');
  const rate = parseMoney(value);
  if (rate === null) throw invalidField('nightly_rate', 'invalid_amount');
  if (rate < 0) throw invalidField('nightly_rate', 'rate_negative');
  return rate;
}

export async function roomTypeRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  readRoutes(app, PATH, () => store.data.roomTypes, sortRoomTypes, roomTypeRecord);

  app.post(PATH, async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, WARD_ADMIN_ROLES);
    const body = bodyOf(request);
    const name = structureText(body, 'name', STRUCTURE_LIMITS.name, true)!;
    const nightly_rate = rateOf(body, true)!;
    const roomType: RoomType = { id: nextId(store.data.roomTypes), clinic: account.clinic!, name, nightly_rate, is_active: true };
    store.data.roomTypes.set(roomType.id, roomType);
    return reply.code(201).send(roomTypeRecord(roomType));
  });

  // A new rate counts for discharges from now on: stays already discharged keep what they billed.
  app.patch<{ Params: { id: string } }>(`${PATH}:id/`, async (request) => {
    const { record: roomType } = structureToChange(request, store.data.roomTypes);
    const body = bodyOf(request);
    const name = structureText(body, 'name', STRUCTURE_LIMITS.name, false);
    const nightly_rate = rateOf(body, false);
    if (name !== undefined) roomType.name = name;
    if (nightly_rate !== undefined) roomType.nightly_rate = nightly_rate;
    return roomTypeRecord(roomType);
  });

  archiveRoutes(app, PATH, () => store.data.roomTypes, roomTypeRecord, () => null);
}
