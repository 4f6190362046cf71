/** A doctor opens a patient he or she does not treat for 24 hours, saying why. */
import type { FastifyInstance } from 'fastify';
import { recordAudit } from '../../audit/audit.ts';
import { EMERGENCY_GRANT_MS, REASON_MIN_LENGTH } from '../patient-access.ts';
import { bodyOf, requiredText } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField } from '../../shared/errors.ts';
import { requireRole } from '../../shared/rules.ts';

export async function emergencyAccessRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  app.post('/patients/emergency-access/', async (request) => {
    const account = signedIn(request);
    requireRole(account, ['doctor']);
    const body = bodyOf(request);
    const number = requiredText(body, 'patient_number');
    const reason = requiredText(body, 'reason');
    if (reason.trim().length < REASON_MIN_LENGTH) throw invalidField('reason', 'reason_too_short');
    // Typed at the front desk or read from a slip: case and outer blanks do not matter.
    const wanted = number.trim().toUpperCase();
    const patient = [...store.data.patients.values()].find(
      (candidate) => candidate.clinic === account.clinic && candidate.patient_number === wanted,
    );
    if (!patient) throw invalidField('patient_number', 'unknown_patient_number');
    const now = clinicNow().getTime();
    store.data.emergencyGrants.push({
      account: account.id,
      patient: patient.id,
      reason,
      granted_at: new Date(now).toISOString(),
      expires_at: now + EMERGENCY_GRANT_MS,
    });
    recordAudit(store.data, account, 'emergency_access', 'Patient', patient.id);
    return { patient_number: patient.patient_number, expires_at: new Date(now + EMERGENCY_GRANT_MS).toISOString() };
  });
}
