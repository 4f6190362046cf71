/**
 * The care recorded during a stay: sets of vital signs and nursing notes.
 * Both lists are plain arrays, the newest first; the clinical roles read
 * them, doctors and nurses add to them while the patient is admitted.
 * Neither is ever changed: a correction is a new entry.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { readVitals, vitalValue } from '../hospitalization.ts';
import { ADMISSIONS_PATH } from '../stay-access.ts';
import { CARE_READ_ROLES, CARER_ROLES } from '../wards.ts';
import type { Role } from '../../model/accounts.ts';
import { type NursingNote, type Stay, VITAL_FIELDS, type VitalSet } from '../../model/hospitalization.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { accountName, clinicRecordById, nextId, requireRole } from '../../shared/rules.ts';
import { latestFirst } from '../../shared/paging.ts';

type WithId = FastifyRequest<{ Params: { id: string } }>;

/**
 * Newest first; the later id first among entries of the same instant. The
 * instants are all written by toISOString, so plain text order is time
 * order (and far quicker than a locale's on a benchmark's thousands).
 */
const newestFirst = <T extends { recorded_at: string; id: number }>(rows: T[]): T[] =>
  rows.sort(latestFirst('recorded_at'));

export async function stayCareRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const stayOf = (request: WithId, roles: readonly Role[]): Stay => {
    const account = signedIn(request);
    requireRole(account, roles);
    return clinicRecordById(account, store.data.stays, request.params.id);
  };

  /** Care is recorded on an admitted stay only. */
  const admittedStayOf = (request: WithId): Stay => {
    const stay = stayOf(request, CARER_ROLES);
    if (stay.status !== 'admitted') throw refused('stay_not_admitted');
    return stay;
  };

  const byName = (id: number) => {
    const account = store.data.accounts.get(id);
    return account ? accountName(account) : '';
  };

  const vitalRecord = (set: VitalSet) => ({
    id: set.id,
    recorded_at: set.recorded_at,
    recorded_by_display: byName(set.recorded_by),
    ...Object.fromEntries(VITAL_FIELDS.map(({ key }) => [key, vitalValue(set, key)])),
  });

  const noteRecord = (note: NursingNote) => ({
    id: note.id,
    note: note.note,
    recorded_by_display: byName(note.recorded_by),
    recorded_at: note.recorded_at,
  });

  app.get<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/vitals/`, async (request) => {
    const stay = stayOf(request, CARE_READ_ROLES);
    return newestFirst([...store.data.vitalSets.values()].filter((set) => set.stay === stay.id)).map(vitalRecord);
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/vitals/`, async (request, reply) => {
    const stay = admittedStayOf(request);
    const values = readVitals(bodyOf(request));
    const set: VitalSet = {
      id: nextId(store.data.vitalSets),
      clinic: stay.clinic,
      stay: stay.id,
      recorded_at: clinicNow().toISOString(),
      recorded_by: signedIn(request).id,
      values,
    };
    store.data.vitalSets.set(set.id, set);
    return reply.code(201).send(vitalRecord(set));
  });

  app.get<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/notes/`, async (request) => {
    const stay = stayOf(request, CARE_READ_ROLES);
    return newestFirst([...store.data.nursingNotes.values()].filter((note) => note.stay === stay.id)).map(noteRecord);
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/notes/`, async (request, reply) => {
    const stay = admittedStayOf(request);
    const value = bodyOf(request).note;
    if (value !== undefined && value !== null && typeof value !== 'string') throw invalidField('note');
    const text = (value ?? '').trim();
    if (text === '') throw requiredField('note');
    const note: NursingNote = {
      id: nextId(store.data.nursingNotes),
      clinic: stay.clinic,
      stay: stay.id,
      note: text,
      recorded_at: clinicNow().toISOString(),
      recorded_by: signedIn(request).id,
    };
    store.data.nursingNotes.set(note.id, note);
    return reply.code(201).send(noteRecord(note));
  });
}
