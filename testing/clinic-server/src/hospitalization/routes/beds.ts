/**
 * Beds: the set-up list, the bed board with the patient in each bed, and
 * the moves a bed makes between cleaning and service. A bed becomes
 * occupied and goes to cleaning only through the stays.
 */
import type { FastifyInstance } from 'fastify';
import { bedInUse, stayPatientDisplay, STRUCTURE_LIMITS } from '../hospitalization.ts';
import {
  archiveRoutes,
  BED_CLEANING_ROLES,
  BED_STATUS_TEXTS,
  bedRecord,
  compareTexts,
  readRoutes,
  requireActive,
  structureToChange,
  sortBeds,
  staysByBed,
  structureText,
  WARD_ADMIN_ROLES,
  WARD_READ_ROLES,
} from '../wards.ts';
import type { Account, Role } from '../../model/accounts.ts';
import type { Bed, BedStatus } from '../../model/hospitalization.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { clinicRecordById, nextId, ofClinic, requireRole } from '../../shared/rules.ts';

const PATH = '/hospitalization/beds/';

/** The moves a person makes on a bed: from which states, to which, by whom. */
const TRANSITIONS: Record<string, { from: readonly BedStatus[]; to: BedStatus; roles: readonly Role[] }> = {
  clean: { from: ['cleaning'], to: 'free', roles: BED_CLEANING_ROLES },
  'out-of-service': { from: ['free', 'cleaning'], to: 'out_of_service', roles: WARD_ADMIN_ROLES },
  'back-in-service': { from: ['out_of_service'], to: 'free', roles: WARD_ADMIN_ROLES },
};

export async function bedRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const answer = (bed: Bed) => bedRecord(store.data, bed);

  // A room in use; a change may keep the room the bed already has, archived since.
  const roomOf = (account: Account, value: unknown, kept: number | null) => {
    if (value === undefined || value === null || value === '') throw requiredField('room');
    const room = typeof value === 'number' ? store.data.rooms.get(value) : undefined;
    if (!room || room.clinic !== account.clinic || (!room.is_active && room.id !== kept)) throw invalidField('room', 'unknown_room');
    return room.id;
  };

  /** Labels are unique within a room, archived beds included, case and blanks aside. */
  const requireFreeLabel = (room: number, label: string, self: number | null) => {
    for (const bed of store.data.beds.values()) {
      if (bed.id !== self && bed.room === room && compareTexts(bed.label, label) === 0) throw invalidField('label', 'bed_label_taken', { label });
    }
  };

  readRoutes(app, PATH, () => store.data.beds, (rows) => sortBeds(store.data, rows), answer, 'room');

  // A plain list, not a page: every bed in use, with the patient lying in it.
  app.get(`${PATH}board/`, async (request) => {
    const account = signedIn(request);
    requireRole(account, WARD_READ_ROLES);
    const occupants = staysByBed(ofClinic(account, store.data.stays.values()));
    const beds = sortBeds(store.data, ofClinic(account, store.data.beds.values()).filter((bed) => bedInUse(store.data, bed)));
    return beds.map((bed) => {
      const stay = occupants.get(bed.id);
      return { ...answer(bed), current_stay: stay ? { id: stay.id, patient_display: stayPatientDisplay(store.data, stay) } : null };
    });
  });

  app.post(PATH, async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, WARD_ADMIN_ROLES);
    const body = bodyOf(request);
    const room = roomOf(account, body.room, null);
    const label = structureText(body, 'label', STRUCTURE_LIMITS.label, true)!;
    requireFreeLabel(room, label, null);
    const bed: Bed = { id: nextId(store.data.beds), clinic: account.clinic!, room, label, status: 'free', is_active: true };
    store.data.beds.set(bed.id, bed);
    return reply.code(201).send(answer(bed));
  });

  app.patch<{ Params: { id: string } }>(`${PATH}:id/`, async (request) => {
    const { account, record: bed } = structureToChange(request, store.data.beds);
    const body = bodyOf(request);
    const room = body.room === undefined ? bed.room : roomOf(account, body.room, bed.room);
    const label = structureText(body, 'label', STRUCTURE_LIMITS.label, false) ?? bed.label;
    requireFreeLabel(room, label, bed.id);
    Object.assign(bed, { room, label });
    return answer(bed);
  });

  archiveRoutes(app, PATH, () => store.data.beds, answer, (bed) => (bed.status === 'occupied' ? 'bed_occupied' : null));

  for (const [action, move] of Object.entries(TRANSITIONS)) {
    app.post<{ Params: { id: string } }>(`${PATH}:id/${action}/`, async (request) => {
      const account = signedIn(request);
      requireRole(account, move.roles);
      const bed = clinicRecordById(account, store.data.beds, request.params.id);
      requireActive(bed);
      if (!move.from.includes(bed.status)) {
        const status = bed.status;
        throw refused('bed_transition', { status: (lang) => BED_STATUS_TEXTS[lang][status] });
      }
      bed.status = move.to;
      return answer(bed);
    });
  }
}
