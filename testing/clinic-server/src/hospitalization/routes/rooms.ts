/** Rooms of each department: read by the ward's staff, set up by an administrator. */
import type { FastifyInstance } from 'fastify';
import { STRUCTURE_LIMITS } from '../hospitalization.ts';
import {
  archiveRoutes,
  compareTexts,
  readRoutes,
  structureToChange,
  roomRecord,
  sortRooms,
  structureText,
  WARD_ADMIN_ROLES,
} from '../wards.ts';
import type { Account } from '../../model/accounts.ts';
import type { Room } from '../../model/hospitalization.ts';
import { bodyOf } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, requiredField } from '../../shared/errors.ts';
import { nextId, requireRole } from '../../shared/rules.ts';

const PATH = '/hospitalization/rooms/';

export async function roomRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const answer = (room: Room) => roomRecord(store.data, room);

  /** An id member naming a record of the clinic; undefined when a change leaves it out. */
  const idOf = (body: Record<string, unknown>, field: string, creating: boolean): number | undefined => {
    const value = body[field];
    if (value === undefined && !creating) return undefined;
    if (value === undefined || value === null || value === '') throw requiredField(field);
    if (typeof value !== 'number' || !Number.isSafeInteger(value)) throw invalidField(field, 'invalid_choice');
    return value;
  };

  // Any department of the clinic, inactive ones too: a ward may be set up before it opens.
  const departmentOf = (account: Account, id: number) => {
    const department = store.data.departments.get(id);
    if (!department || department.clinic !== account.clinic) throw invalidField('department', 'unknown_department');
    return department.id;
  };

  // A room type in use; a change may keep the one the room already has.
  const roomTypeOf = (account: Account, id: number, kept: number | null) => {
    const roomType = store.data.roomTypes.get(id);
    if (!roomType || roomType.clinic !== account.clinic || (!roomType.is_active && id !== kept)) throw invalidField('room_type', 'unknown_room_type');
    return roomType.id;
  };

  /** Room numbers are unique within a department, archived rooms included, case and blanks aside. */
  const requireFreeNumber = (account: Account, department: number, number: string, self: number | null) => {
    for (const room of store.data.rooms.values()) {
      if (room.clinic === account.clinic && room.id !== self && room.department === department && compareTexts(room.number, number) === 0) {
        throw invalidField('number', 'room_number_taken', { number });
      }
    }
  };

  readRoutes(app, PATH, () => store.data.rooms, (rows) => sortRooms(store.data, rows), answer, 'department');

  app.post(PATH, async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, WARD_ADMIN_ROLES);
    const body = bodyOf(request);
    const number = structureText(body, 'number', STRUCTURE_LIMITS.number, true)!;
    const department = departmentOf(account, idOf(body, 'department', true)!);
    const room_type = roomTypeOf(account, idOf(body, 'room_type', true)!, null);
    requireFreeNumber(account, department, number, null);
    const room: Room = { id: nextId(store.data.rooms), clinic: account.clinic!, number, department, room_type, is_active: true };
    store.data.rooms.set(room.id, room);
    return reply.code(201).send(answer(room));
  });

  app.patch<{ Params: { id: string } }>(`${PATH}:id/`, async (request) => {
    const { account, record: room } = structureToChange(request, store.data.rooms);
    const body = bodyOf(request);
    const number = structureText(body, 'number', STRUCTURE_LIMITS.number, false) ?? room.number;
    const departmentId = idOf(body, 'department', false);
    const department = departmentId === undefined ? room.department : departmentOf(account, departmentId);
    const roomTypeId = idOf(body, 'room_type', false);
    const room_type = roomTypeId === undefined ? room.room_type : roomTypeOf(account, roomTypeId, room.room_type);
    requireFreeNumber(account, department, number, room.id);
    Object.assign(room, { number, department, room_type });
    return answer(room);
  });

  archiveRoutes(app, PATH, () => store.data.rooms, answer, (room) => {
    for (const bed of store.data.beds.values()) if (bed.room === room.id && bed.status === 'occupied') return 'room_occupied';
    return null;
  });
}
