/**
 * Hospital stays ("admissions"): the list, one stay with its bed history,
 * creating, admitting, moving, discharging and cancelling, and the printed
 * summary. The rules themselves are in hospitalization.ts; each handler
 * checks and changes in one synchronous step, nothing awaited in between,
 * so concurrent requests for one bed or one patient give one success.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { doctorDisplay } from '../../doctors/doctors.ts';
import {
  type Actor,
  admitStay,
  cancelStay,
  createStay,
  dischargeStay,
  stayPatientDisplay,
  STRUCTURE_LIMITS,
  transferStay,
} from '../hospitalization.ts';
import { stayPdf } from '../stay-summary-pdf.ts';
import { CARE_READ_ROLES, CARER_ROLES, requireDoctorProfile, requireStayCanceller, STAY_READ_ROLES } from '../wards.ts';
import type { Account } from '../../model/accounts.ts';
import { type Stay, STAY_STATUSES, type VitalSet } from '../../model/hospitalization.ts';
import { announce } from '../../notifications/notifications.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicNow, clinicToday, isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { invalidField, languageOf, requiredField } from '../../shared/errors.ts';
import { choiceParam, idParam, paginate, textParam } from '../../shared/paging.ts';
import { accountName, bySearch, clinicRecordById, maySeePatient, ofClinic, requireRole } from '../../shared/rules.ts';

export const ADMISSIONS_PATH = '/hospitalization/admissions/';

type WithId = FastifyRequest<{ Params: { id: string } }>;

export async function admissionRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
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

  app.get(ADMISSIONS_PATH, async (request) => {
    const account = signedIn(request);
    requireRole(account, STAY_READ_ROLES);
    let rows = ofClinic(account, store.data.stays.values());
    const status = choiceParam(request, 'status', STAY_STATUSES);
    if (status !== null) rows = rows.filter((stay) => stay.status === status);
    const patient = idParam(request, 'patient');
    if (patient !== null) rows = rows.filter((stay) => stay.patient === patient);
    rows = bySearch(rows, textParam(request, 'search'), (stay) => {
      const person = store.data.patients.get(stay.patient);
      return { texts: [stay.number, person?.first_name ?? '', person?.last_name ?? '', person?.patient_number ?? ''] };
    });
    // The latest first.
    rows.sort((a, b) => b.created_at.localeCompare(a.created_at) || b.id - a.id);
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(stayRecord) };
  });

  app.get<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/`, async (request) => stayRecord(stayOf(request)));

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

  app.post(ADMISSIONS_PATH, async (request, reply) => {
    const account = signedIn(request);
    const doctor = requireDoctorProfile(account);
    const body = bodyOf(request);

    const patientId = body.patient;
    if (patientId === undefined || patientId === null || patientId === '' || patientId === 0) throw requiredField('patient');
    const patient = typeof patientId === 'number' ? store.data.patients.get(patientId) : undefined;
    if (!patient || !maySeePatient(store.data.emergencyGrants, account, patient)) throw invalidField('patient', 'unknown_patient');
    if (!patient.is_active) throw invalidField('patient', 'patient_inactive');

    const departmentId = body.department;
    if (departmentId === undefined || departmentId === null || departmentId === '' || departmentId === 0) throw requiredField('department');
    const department = typeof departmentId === 'number' ? store.data.departments.get(departmentId) : undefined;
    if (!department || department.clinic !== account.clinic) throw invalidField('department', 'unknown_department');
    if (department.status !== 'active') throw invalidField('department', 'department_not_active');

    const reason = optionalText(body, 'reason').trim();
    if (reason === '') throw requiredField('reason');

    const bed = bedOf(body, false);
    let planned_for: string | null = null;
    if (bed === null && body.planned_for !== undefined && body.planned_for !== null && body.planned_for !== '') {
      if (typeof body.planned_for !== 'string' || !isCalendarDate(body.planned_for)) throw invalidField('planned_for', 'invalid_date');
      if (body.planned_for < clinicToday()) throw invalidField('planned_for', 'date_in_past');
      planned_for = body.planned_for;
    }

    const stay = createStay(
      store.data,
      { clinic: account.clinic!, patient: patient.id, department: department.id, doctor, reason, planned_for, bed },
      actorOf(account),
    );
    if (stay.status === 'admitted') announceAdmission(stay);
    return reply.code(201).send(stayRecord(stay));
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/admit/`, async (request) => {
    const stay = stayOf(request);
    const account = signedIn(request);
    requireDoctorProfile(account);
    admitStay(store.data, stay, bedOf(bodyOf(request), true)!, actorOf(account));
    announceAdmission(stay);
    return stayRecord(stay);
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/transfer/`, async (request) => {
    const stay = stayOf(request, CARER_ROLES);
    const account = signedIn(request);
    const body = bodyOf(request);
    const bed = bedOf(body, true)!;
    const reason = optionalText(body, 'reason').trim();
    if (reason.length > STRUCTURE_LIMITS.transferReason) throw invalidField('reason', 'max_length', { max: STRUCTURE_LIMITS.transferReason });
    return stayRecord(transferStay(store.data, stay, bed, reason, actorOf(account)));
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/discharge/`, async (request) => {
    const stay = stayOf(request);
    const account = signedIn(request);
    requireDoctorProfile(account);
    const summary = optionalText(bodyOf(request), 'summary').trim();
    const clinic = store.clinic(stay.clinic)!;
    return stayRecord(dischargeStay(store.data, clinic, stay, summary, actorOf(account)));
  });

  app.post<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/cancel/`, async (request) => {
    const stay = stayOf(request);
    requireStayCanceller(signedIn(request));
    return stayRecord(cancelStay(stay));
  });

  app.get<{ Params: { id: string } }>(`${ADMISSIONS_PATH}:id/pdf/`, async (request, reply) => {
    const stay = stayOf(request, CARE_READ_ROLES);
    const record = stayRecord(stay);
    const clinic = store.clinic(stay.clinic)!;
    let lastVitals: VitalSet | null = null;
    for (const set of store.data.vitalSets.values()) {
      if (set.stay === stay.id && (lastVitals === null || set.recorded_at > lastVitals.recorded_at || (set.recorded_at === lastVitals.recorded_at && set.id > lastVitals.id))) lastVitals = set;
    }
    const recorder = lastVitals && store.data.accounts.get(lastVitals.recorded_by);
    const bytes = await stayPdf({
      clinic,
      logo: store.printLogo(clinic.id),
      stay: record,
      patient: store.data.patients.get(stay.patient)!,
      lastVitals,
      lastVitalsBy: recorder ? accountName(recorder) : '',
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, bytes, `${stay.number}.pdf`);
  });
}
