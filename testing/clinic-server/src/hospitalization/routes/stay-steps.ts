/** A stay's steps: admission into a bed, transfer, discharge (which bills the nights), cancellation, and its summary (PDF). */
import type { FastifyInstance } from 'fastify';
import { admitStay, cancelStay, dischargeStay, STRUCTURE_LIMITS, transferStay } from '../hospitalization.ts';
import { ADMISSIONS_PATH, stayAccess } from '../stay-access.ts';
import { stayPdf } from '../stay-summary-pdf.ts';
import { CARE_READ_ROLES, CARER_ROLES, requireDoctorProfile, requireStayCanceller } from '../wards.ts';
import type { VitalSet } from '../../model/hospitalization.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { invalidField, languageOf } from '../../shared/errors.ts';
import { accountName } from '../../shared/rules.ts';

export async function stayStepRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { stayRecord, stayOf, actorOf, bedOf, announceAdmission } = stayAccess(context);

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
