/** A patient's account statement (PDF) and photo. */
import { randomBytes } from 'node:crypto';
import type { FastifyInstance } from 'fastify';
import { statementPdf } from '../../billing/statement-pdf.ts';
import { patientAccess, patientRecord, photoUpload, STATEMENT_ROLES } from '../patient-access.ts';
import { clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { languageOf } from '../../shared/errors.ts';
import { FRONT_DESK_ROLES, requireRole } from '../../shared/rules.ts';

export async function patientFileRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { patientOf } = patientAccess(context);

  app.get<{ Params: { id: string } }>('/patients/:id/statement-pdf/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, STATEMENT_ROLES);
    const clinic = store.clinic(patient.clinic)!;
    const invoices = [...store.data.invoices.values()].filter((invoice) => invoice.patient === patient.id);
    const ids = new Set(invoices.map((invoice) => invoice.id));
    const payments = [...store.data.payments.values()].filter((payment) => ids.has(payment.invoice));
    const logo = store.printLogo(clinic.id);
    // Stamped with the day only: the same statement asked twice in a day is the
    // same file, which lets a test compare the bytes a client saved with its own copy.
    const pdf = await statementPdf({ clinic, logo, patient, invoices, payments, lang: languageOf(request), day: clinicToday() });
    return sendPdf(reply, pdf, `statement-${patient.patient_number}.pdf`);
  });

  app.post<{ Params: { id: string } }>('/patients/:id/photo/', async (request) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    const photo = await photoUpload(request);
    if (patient.photo !== null) store.data.media.delete(patient.photo);
    // A new address for every upload, so no cache shows the old picture.
    const path = `/media/patients/${patient.id}/photo-${randomBytes(6).toString('hex')}.${photo.type === 'png' ? 'png' : 'jpg'}`;
    store.data.media.set(path, { contentType: `image/${photo.type}`, bytes: photo.bytes });
    patient.photo = path;
    return patientRecord(request, context, patient);
  });

  app.delete<{ Params: { id: string } }>('/patients/:id/photo/', async (request, reply) => {
    const account = signedIn(request);
    const patient = patientOf(request);
    requireRole(account, FRONT_DESK_ROLES);
    if (patient.photo !== null) store.data.media.delete(patient.photo);
    patient.photo = null;
    return reply.code(204).send();
  });
}
