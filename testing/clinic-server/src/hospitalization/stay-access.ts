/** Hospital stays as the routes reach them: the one of a path, its JSON shape, the bed of a body, the admission notice. */
import type { FastifyRequest } from 'fastify';
import { doctorDisplay } from '../doctors/doctors.ts';
import { type Actor, stayPatientDisplay } from './hospitalization.ts';
import { STAY_READ_ROLES } from './wards.ts';
import type { Account } from '../model/accounts.ts';
import type { Stay } from '../model/hospitalization.ts';
import { announce } from '../notifications/notifications.ts';
import { clinicNow } from '../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { invalidField, requiredField } from '../shared/errors.ts';
import { accountName, clinicRecordById, requireRole } from '../shared/rules.ts';

export const ADMISSIONS_PATH = '/hospitalization/admissions/';

export type WithId = FastifyRequest<{ Params: { id: string } }>;

export function stayAccess(context: AppContext) {
  const { store } = context;

  const stayRecord = (stay: Stay) => {
    const bed = stay.bed === null ? undefined : store.data.beds.get(stay.bed);
    const room = bed && store.data.rooms.get(bed.room);
    const invoice = stay.invoice === null ? undefined : store.data.invoices.get(stay.invoice);
    return {
      id: stay.id,
      number: stay.number,
      status: stay.status,
      patient: stay.patient,
      patient_display: stayPatientDisplay(store.data, stay),
      department: stay.department,
      department_name: store.data.departments.get(stay.department)?.name ?? '',
      bed: bed?.id ?? null,
      room_number: room?.number ?? null,
      bed_label: bed?.label ?? null,
      doctor: stay.doctor,
      doctor_display: stay.doctor === null ? '' : doctorDisplay(store.data.doctors, store.data.accounts, stay.doctor),
      reason: stay.reason,
      planned_for: stay.planned_for,
      admitted_at: stay.admitted_at,
      discharged_at: stay.discharged_at,
      nights: stay.nights,
      invoice: invoice?.id ?? null,
      invoice_number: invoice?.number ?? null,
      discharge_summary: stay.discharge_summary,
      transfers: stay.transfers.map((move) => ({ ...move })),
      created_at: stay.created_at,
    };
  };

  const stayOf = (request: WithId, roles = STAY_READ_ROLES): Stay => {
    const account = signedIn(request);
    requireRole(account, roles);
    return clinicRecordById(account, store.data.stays, request.params.id);
  };

  const actorOf = (account: Account): Actor => ({ name: accountName(account), now: clinicNow() });

  /** A bed id member; refusals name `bed`. */
  const bedOf = (body: Record<string, unknown>, required: boolean): number | null => {
    const value = body.bed;
    if (value === undefined || value === null || value === '') {
      if (required) throw requiredField('bed');
      return null;
    }
    if (typeof value !== 'number' || !Number.isSafeInteger(value)) throw invalidField('bed', 'unknown_bed');
    return value;
  };

  // The stay's doctor and the clinic's nurses, who take the patient in.
  const announceAdmission = (stay: Stay) => {
    const doctor = stay.doctor === null ? undefined : store.data.doctors.get(stay.doctor);
    const patient = store.data.patients.get(stay.patient);
    const name = patient ? `${patient.first_name} ${patient.last_name}` : '';
    const concerned = [...store.data.accounts.values()].filter(
      (other) => other.clinic === stay.clinic && (other.id === doctor?.user || other.roles.includes('nurse')),
    );
    announce(store.data, concerned, {
      title: { fr: 'Nouvelle admission', en: 'New admission' },
      body: { fr: `${stay.number} — ${name}`, en: `${stay.number} — ${name}` },
      category: 'hospitalization',
      link: `/hospitalization/stays/${stay.id}`,
    });
  };
  return { stayRecord, stayOf, actorOf, bedOf, announceAdmission };
}
