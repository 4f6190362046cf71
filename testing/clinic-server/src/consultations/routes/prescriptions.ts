import type { FastifyInstance } from 'fastify';
import { clinicalAccess, patientOfBody } from '../clinical-access.ts';
import { authorOf, CLINICAL_ROLES } from '../consultations.ts';
import { prescriptionPdf } from '../prescription-pdf.ts';
import { type ItemFields, LOCKED_PRESCRIPTION_STATUSES, mayMovePrescription, readItems } from '../prescriptions.ts';
import { doctorDisplay } from '../../doctors/doctors.ts';
import type { Account } from '../../model/accounts.ts';
import { type Prescription, PRESCRIPTION_STATUSES } from '../../model/consultations.ts';
import { bodyOf, optionalText, requiredChoice } from '../../shared/body.ts';
import { clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { forbidden, invalidField, languageOf, refused, requiredField } from '../../shared/errors.ts';
import { latestFirst, paginate } from '../../shared/paging.ts';
import { isPatientAccount, nextId, requireRole } from '../../shared/rules.ts';

export async function prescriptionRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const access = clinicalAccess(context, () => store.data.prescriptions, PRESCRIPTION_STATUSES, (prescription) =>
    !LOCKED_PRESCRIPTION_STATUSES.has(prescription.status)
      ? null
      : refused(prescription.status === 'cancelled' ? 'prescription_cancelled_locked' : 'prescription_validated_locked'),
    { wardNursesRead: true },
  );
  const { recordOf: prescriptionOf, changeableOf } = access;

  const prescriptionRecord = (prescription: Prescription) => ({
    ...access.people(prescription),
    consultation: prescription.consultation,
    notes: prescription.notes,
    items: prescription.items.map((item) => ({ ...item })),
    status: prescription.status,
    created_at: prescription.created_at,
  });

  /** A consultation of `patient` that the account sees. */
  const consultationOfBody = (account: Account, value: unknown, patient: number): number => {
    if (value === undefined || value === null || value === '') throw requiredField('consultation');
    const consultation = typeof value === 'number' ? store.data.consultations.get(value) : undefined;
    if (!consultation || !access.sees(account, consultation)) throw invalidField('consultation', 'invalid_choice');
    if (consultation.patient !== patient) throw invalidField('consultation', 'not_patients_consultation');
    return consultation.id;
  };

  const numbered = (items: ItemFields[]) =>
    items.map((item) => ({ id: ++store.data.prescriptionItemSequence.last, ...item }));

  app.get('/prescriptions/', async (request) => {
    const rows = access.listed(request);
    rows.sort(latestFirst('created_at'));
    return paginate(request, rows, prescriptionRecord);
  });

  app.post('/prescriptions/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, CLINICAL_ROLES);
    const body = bodyOf(request);
    const patient = patientOfBody(context, account, body.patient);
    const consultation = consultationOfBody(account, body.consultation, patient.id);
    const doctor = authorOf(account, store.data.doctors, body.doctor);
    const notes = optionalText(body, 'notes');
    const items = readItems(body.items);
    const id = nextId(store.data.prescriptions);
    const prescription: Prescription = {
      id,
      clinic: account.clinic!,
      patient: patient.id,
      doctor,
      consultation,
      notes,
      items: numbered(items),
      status: 'draft',
      created_at: clinicNow().toISOString(),
    };
    store.data.prescriptions.set(id, prescription);
    return reply.code(201).send(prescriptionRecord(prescription));
  });

  app.get<{ Params: { id: string } }>('/prescriptions/:id/', async (request) => prescriptionRecord(prescriptionOf(request)));

  app.put<{ Params: { id: string } }>('/prescriptions/:id/', async (request) => {
    const account = signedIn(request);
    const prescription = changeableOf(request);
    const body = bodyOf(request);
    // Both are sent back as loaded; a prescription never moves to another patient or consultation.
    for (const [field, code] of [
      ['patient', 'prescription_patient_fixed'],
      ['consultation', 'prescription_consultation_fixed'],
    ] as const) {
      if (body[field] === undefined || body[field] === null || body[field] === '') throw requiredField(field);
      if (body[field] !== prescription[field]) throw invalidField(field, code);
    }
    const doctor = authorOf(account, store.data.doctors, body.doctor);
    const notes = optionalText(body, 'notes');
    const items = readItems(body.items);
    Object.assign(prescription, { doctor, notes, items: numbered(items) });
    return prescriptionRecord(prescription);
  });

  app.patch<{ Params: { id: string } }>('/prescriptions/:id/', async (request) => {
    const prescription = changeableOf(request);
    const status = requiredChoice(bodyOf(request), 'status', PRESCRIPTION_STATUSES);
    if (!mayMovePrescription(prescription.status, status)) throw invalidField('status', 'prescription_transition');
    prescription.status = status;
    return prescriptionRecord(prescription);
  });

  app.get<{ Params: { id: string } }>('/prescriptions/:id/pdf/', async (request, reply) => {
    const account = signedIn(request);
    const prescription = prescriptionOf(request);
    // Only its author prints a prescription, or an administrator of the clinic;
    // a patient his or her own, which reaches this point only once finalized.
    const own = isPatientAccount(account);
    if (!own && !account.roles.includes('clinic_admin') && prescription.doctor !== account.doctor_id) throw forbidden();
    const { patients, consultations, doctors, accounts } = store.data;
    const pdf = await prescriptionPdf({
      clinic: store.clinic(prescription.clinic)!,
      logo: store.printLogo(prescription.clinic),
      prescription,
      patient: patients.get(prescription.patient)!,
      doctor: doctorDisplay(doctors, accounts, prescription.doctor),
      consultation: consultations.get(prescription.consultation) ?? null,
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `prescription-${prescription.id}.pdf`);
  });
}
