/**
 * A patient's portal account, made by the patient: both calls are public
 * (any bearer header is ignored) and answer 400 in the request's language.
 * The identity refusals are one message without a field, so that a caller
 * learns nothing of which part was wrong.
 */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import type { ActivationMail } from '../../model/accounts.ts';
import type { Patient } from '../../model/patients.ts';
import {
  ACTIVATION_CODE_MINUTES,
  codeDigest,
  type Identity,
  isUsable,
  matchingPatient,
  newActivationCode,
  tryCode,
} from '../activation.ts';
import { bodyOf, requiredText } from '../../shared/body.ts';
import { clinicNow, isCalendarDate } from '../../shared/clinic-clock.ts';
import type { AppContext } from '../../shared/context.ts';
import { invalidField, languageOf, refused, translate } from '../../shared/errors.ts';
import { checkNewPassword, hashPassword } from '../../shared/passwords.ts';
import { addAccount } from '../../shared/rules.ts';

const USERNAME_MAX_LENGTH = 150;

export async function activationRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  const identityOf = (body: Record<string, unknown>): Identity => {
    const identity = {
      patient_number: requiredText(body, 'patient_number'),
      phone: requiredText(body, 'phone'),
      date_of_birth: requiredText(body, 'date_of_birth'),
    };
    if (!isCalendarDate(identity.date_of_birth.trim())) throw invalidField('date_of_birth', 'invalid_date');
    return identity;
  };

  const accountWithEmail = (email: string) => {
    const wanted = email.trim().toLowerCase();
    return [...store.data.accounts.values()].find((account) => account.email.trim().toLowerCase() === wanted);
  };

  /** The patient record the identity names, still without an account and with an address of its own to mail the code to. */
  const patientToActivate = (identity: Identity): Patient => {
    const patient = matchingPatient(store.data.patients.values(), identity);
    if (!patient) throw refused('activation_no_match');
    if (patient.account !== null) throw refused('activation_done');
    if (patient.email.trim() === '') throw refused('activation_no_email');
    if (accountWithEmail(patient.email) !== undefined) throw refused('activation_email_taken');
    return patient;
  };

  app.post('/accounts/patient/activation/request/', async (request: FastifyRequest) => {
    const patient = patientToActivate(identityOf(bodyOf(request)));
    const lang = languageOf(request);
    const code = newActivationCode();
    const now = clinicNow().getTime();
    const expiresAt = now + ACTIVATION_CODE_MINUTES * 60_000;
    // Any earlier code of the record stops working.
    store.activationCodes.set(patient.id, { patient: patient.id, digest: codeDigest(code), expiresAt, wrongTries: 0, spent: false });
    const mail: ActivationMail = {
      email: patient.email.trim(),
      subject: translate('activation_mail_subject', lang),
      body: translate('activation_mail_body', lang, { code, minutes: ACTIVATION_CODE_MINUTES }),
      code,
      sent_at: new Date(now).toISOString(),
      expires_at: new Date(expiresAt).toISOString(),
    };
    store.activationMails.set(mail.email.toLowerCase(), mail);
    store.onMail?.(mail);
    return { detail: translate('activation_code_sent', lang) };
  });

  // Every check and the account's creation run in one synchronous step, so
  // one code never makes two accounts.
  app.post('/accounts/patient/activation/verify/', async (request: FastifyRequest, reply) => {
    const body = bodyOf(request);
    const patient = patientToActivate(identityOf(body));
    const code = requiredText(body, 'code');
    const rawUsername = requiredText(body, 'username');
    const password = requiredText(body, 'password');

    const ticket = store.activationCodes.get(patient.id);
    if (!isUsable(ticket, clinicNow().getTime()) || !tryCode(ticket, code)) throw refused('activation_code_invalid');

    // These refusals leave the code as it is: the patient corrects and sends again.
    const username = rawUsername.trim();
    if (username === '') throw invalidField('username', 'required');
    if (username.length > USERNAME_MAX_LENGTH) throw invalidField('username', 'max_length', { max: USERNAME_MAX_LENGTH });
    const wanted = username.toLowerCase();
    if ([...store.data.accounts.values()].some((account) => account.username.toLowerCase() === wanted)) throw invalidField('username', 'username_taken');
    checkNewPassword(password, 'password');

    const account = addAccount(store.data.accounts, {
      username,
      email: patient.email.trim(),
      first_name: patient.first_name,
      last_name: patient.last_name,
      photo: null,
      roles: ['patient'],
      language: languageOf(request),
      clinic: patient.clinic,
      doctor_id: null,
      is_active: true,
      password: hashPassword(password),
    });
    patient.account = account.id;
    ticket.spent = true;
    return reply.code(201).send({ detail: translate('activation_success', languageOf(request)) });
  });
}
