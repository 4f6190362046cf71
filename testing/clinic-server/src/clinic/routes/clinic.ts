import type { FastifyInstance, FastifyRequest } from 'fastify';
import { currentUser } from '../../accounts/routes/accounts.ts';
import { addStaffAccount, newAccountFields } from '../../accounts/staff.ts';
import { recordAudit } from '../../audit/audit.ts';
import { isE164OrBlank, isRegion, LOGO_FIELDS, readSettingsBody, settingsChanges } from '../clinic-settings.ts';
import { addDoctorProfile } from '../../doctors/doctors.ts';
import type { Clinic } from '../../model/accounts.ts';
import type { Doctor } from '../../model/doctors.ts';
import { bodyOf, optionalFlag, optionalText, requiredText } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, languageOf, notFound, requiredField } from '../../shared/errors.ts';
import { CLINIC_ADMIN, nextId, pathId, requireRole } from '../../shared/rules.ts';
import { mediaUrl } from '../../shared/urls.ts';

export function clinicRecord(request: FastifyRequest, clinic: Clinic) {
  return {
    ...clinic,
    logo_light: mediaUrl(request, clinic.logo_light),
    logo_dark: mediaUrl(request, clinic.logo_dark),
    logo_print: mediaUrl(request, clinic.logo_print),
    favicon: mediaUrl(request, clinic.favicon),
  };
}

// Close to the client's own rule; the server only needs to refuse nonsense.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export async function clinicRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  /** The user's own clinic: another one does not exist for them. */
  const ownClinic = (request: FastifyRequest<{ Params: { id: string } }>) => {
    const account = signedIn(request);
    const id = pathId(request.params.id);
    const clinic = id === account.clinic ? store.clinic(id) : undefined;
    if (!clinic) throw notFound();
    return { account, clinic };
  };

  app.get<{ Params: { id: string } }>('/clinics/:id/', async (request) => clinicRecord(request, ownClinic(request).clinic));

  app.patch<{ Params: { id: string } }>('/clinics/:id/', async (request) => {
    const { account, clinic } = ownClinic(request);
    requireRole(account, CLINIC_ADMIN);
    const { changes, media } = settingsChanges(clinic, await readSettingsBody(request));
    for (const field of LOGO_FIELDS) {
      const old = clinic[field];
      if (changes[field] !== undefined && old !== null) store.data.media.delete(old);
    }
    for (const [path, file] of media) store.data.media.set(path, file);
    Object.assign(clinic, changes);
    return clinicRecord(request, clinic);
  });

  /**
   * A new clinic with its first administrator (and that person's doctor
   * profile when asked), signed in at once. Every field is checked before
   * anything is created.
   */
  app.post('/accounts/clinics/register/', async (request, reply) => {
    const body = bodyOf(request);
    const clinic_name = requiredText(body, 'clinic_name').trim();
    if (clinic_name === '') throw requiredField('clinic_name');
    const clinic_email = optionalText(body, 'clinic_email').trim();
    if (clinic_email !== '' && !EMAIL.test(clinic_email)) throw invalidField('clinic_email', 'invalid_email');
    const clinic_phone = optionalText(body, 'clinic_phone').trim();
    if (!isE164OrBlank(clinic_phone)) throw invalidField('clinic_phone', 'invalid_phone');
    const clinic_country = requiredText(body, 'clinic_country').trim().toUpperCase();
    if (!isRegion(clinic_country)) throw invalidField('clinic_country', 'invalid_country');
    const fields = newAccountFields(store.data.accounts, body);
    if (body.accept_terms !== true) throw invalidField('accept_terms', 'terms_required');
    // A filled specialty alone makes no doctor: only the box does.
    const isDoctor = optionalFlag(body, 'is_doctor', false);
    let profile: Pick<Doctor, 'specialty' | 'professional_number'> | null = null;
    if (isDoctor) {
      const specialty = optionalText(body, 'doctor_specialty').trim();
      if (specialty === '') throw requiredField('doctor_specialty');
      const professional_number = optionalText(body, 'doctor_professional_number').trim();
      if (professional_number === '') throw requiredField('doctor_professional_number');
      profile = { specialty, professional_number };
    }

    const language = languageOf(request);
    const clinic: Clinic = {
      id: nextId(store.data.clinics),
      name: clinic_name,
      email: clinic_email,
      country: clinic_country,
      phone: clinic_phone,
      locale: language,
      currency: 'XOF',
      inpatient_billing_mode: 'flat',
      inpatient_nightly_rate: null,
      vat_enabled: false,
      vat_rate: '0.0000',
      logo_light: null,
      logo_dark: null,
      logo_print: null,
      favicon: null,
    };
    store.data.clinics.set(clinic.id, clinic);
    const account = addStaffAccount(store.data.accounts, clinic.id, fields, ['clinic_admin'], language);
    recordAudit(store.data, account, 'create', 'Clinic', clinic.id);
    recordAudit(store.data, account, 'create', 'User', account.id);
    if (profile !== null) {
      const doctor = addDoctorProfile(store.data.doctors, account, { ...profile, department: null, phone: '' });
      recordAudit(store.data, account, 'create', 'Doctor', doctor.id);
    }
    recordAudit(store.data, account, 'login', 'User', account.id);
    return reply.code(201).send({ ...(await context.tokens.pair(account)), user: currentUser(request, context, account) });
  });
}
