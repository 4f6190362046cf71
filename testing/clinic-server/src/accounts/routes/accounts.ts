import { randomBytes } from 'node:crypto';
import type { FastifyInstance, FastifyRequest } from 'fastify';
import type { Account } from '../../model/accounts.ts';
import { clinicVatRate, rateText } from '../../model/money.ts';
import { bodyOf, requiredEmail, requiredText } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { ApiFailure, invalidField, languageOf, requiredField, translate } from '../../shared/errors.ts';
import { checkNewPassword, hashPassword, verifyPassword } from '../../shared/passwords.ts';
import type { Store } from '../../shared/store.ts';
import { mediaUrl } from '../../shared/urls.ts';

/** The signed-in user as the client keeps it. */
export function currentUser(request: FastifyRequest, context: AppContext, account: Account) {
  const clinic = account.clinic === null ? undefined : context.store.clinic(account.clinic);
  return {
    id: account.id,
    username: account.username,
    email: account.email,
    first_name: account.first_name,
    last_name: account.last_name,
    photo: mediaUrl(request, account.photo),
    roles: [...account.roles],
    language: account.language,
    clinic: account.clinic,
    clinic_currency: clinic?.currency ?? null,
    // The rate new invoices carry: none while the clinic has its VAT off, whatever rate is kept for later.
    clinic_vat_rate: clinic === undefined ? null : rateText(clinicVatRate(clinic)),
    doctor_id: account.doctor_id,
  };
}

export const PHOTO_MAX_BYTES = 2 * 1024 * 1024;
const RESET_TICKET_LIFETIME_MS = 60 * 60 * 1000;

function setPassword(context: AppContext, account: Account, password: string): void {
  account.password = hashPassword(password);
  // A new password ends every other session and every reset link still out.
  context.store.revokeRefreshTokensOf(account.id);
  context.store.dropResetTicketsOf(account.id);
}

export function imageType(bytes: Buffer): 'png' | 'jpeg' | null {
  if (bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'png';
  if (bytes.subarray(0, 3).equals(Buffer.from([0xff, 0xd8, 0xff]))) return 'jpeg';
  return null;
}

/** The "photo" field of a multipart body: a PNG or JPEG of at most 2 MiB. */
export async function uploadedPhoto(request: FastifyRequest): Promise<{ type: 'png' | 'jpeg'; bytes: Buffer }> {
  if (!request.isMultipart()) throw requiredField('photo');
  const file = await request.file({ limits: { fileSize: PHOTO_MAX_BYTES, files: 1 } });
  if (!file || file.fieldname !== 'photo') throw requiredField('photo');
  let bytes: Buffer;
  try {
    bytes = await file.toBuffer();
  } catch (error) {
    if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') {
      throw invalidField('photo', 'file_too_large');
    }
    throw error;
  }
  const type = imageType(bytes);
  const declared = file.mimetype === 'image/png' ? 'png' : file.mimetype === 'image/jpeg' ? 'jpeg' : null;
  if (type === null || declared !== type) throw invalidField('photo', 'invalid_image');
  return { type, bytes };
}

/** A member's password set by an administrator: as an own change, it ends the member's sessions and reset links. */
export const setMemberPassword = setPassword;

/** Puts `photo` in place of the account's photo (null removes it), under a new address. */
export function setAccountPhoto(store: Store, account: Account, photo: { type: 'png' | 'jpeg'; bytes: Buffer } | null): void {
  if (account.photo !== null) store.data.media.delete(account.photo);
  account.photo = null;
  if (photo === null) return;
  // A new address for every upload, so no cache shows the old picture.
  const path = `/media/accounts/${account.id}/photo-${randomBytes(6).toString('hex')}.${photo.type === 'png' ? 'png' : 'jpg'}`;
  store.data.media.set(path, { contentType: `image/${photo.type}`, bytes: photo.bytes });
  account.photo = path;
}

export async function accountRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  app.get('/accounts/me/', async (request) => currentUser(request, context, signedIn(request)));

  // Only the language is changed here; the client sends nothing else.
  app.patch('/accounts/me/', async (request) => {
    const account = signedIn(request);
    const body = bodyOf(request);
    if ('language' in body) {
      if (body.language !== 'fr' && body.language !== 'en') throw invalidField('language', 'invalid_language');
      account.language = body.language;
    }
    return currentUser(request, context, account);
  });

  app.post('/accounts/me/photo/', async (request) => {
    const account = signedIn(request);
    setAccountPhoto(store, account, await uploadedPhoto(request));
    return currentUser(request, context, account);
  });

  app.delete('/accounts/me/photo/', async (request, reply) => {
    setAccountPhoto(store, signedIn(request), null);
    return reply.code(204).send();
  });

  app.post('/accounts/me/password/', async (request) => {
    const account = signedIn(request);
    const body = bodyOf(request);
    const current = requiredText(body, 'current_password');
    const next = requiredText(body, 'new_password');
    // 400, never 401: a 401 would make the client renew its token and retry.
    if (!verifyPassword(current, account.password)) throw invalidField('current_password', 'wrong_password');
    checkNewPassword(next, 'new_password');
    setPassword(context, account, next);
    return context.tokens.pair(account);
  });

  app.post('/accounts/password/reset/', async (request) => {
    const email = requiredEmail(bodyOf(request));
    const account = store.accountByEmail(email);
    // The same answer whether or not the address has an account.
    if (account && account.is_active) {
      const uid = Buffer.from(String(account.id)).toString('base64url');
      const token = randomBytes(20).toString('hex');
      store.addResetTicket(token, account.id, Date.now() + RESET_TICKET_LIFETIME_MS);
      const link = `/reset-password?${new URLSearchParams({ uid, token })}`;
      store.resetMails.set(account.email.toLowerCase(), {
        email: account.email,
        uid,
        token,
        link,
        sent_at: new Date().toISOString(),
      });
    }
    return { detail: translate('password_reset_sent', languageOf(request)) };
  });

  app.post('/accounts/password/reset/confirm/', async (request) => {
    const body = bodyOf(request);
    const uid = requiredText(body, 'uid');
    const token = requiredText(body, 'token');
    const password = requiredText(body, 'new_password');
    const ticket = store.resetTicket(token);
    const account = ticket ? store.account(ticket.accountId) : undefined;
    const uidMatches = account !== undefined && Buffer.from(uid, 'base64url').toString() === String(account.id);
    if (!account || !uidMatches || !account.is_active) {
      throw new ApiFailure(400, 'invalid_reset_link', 'invalid_reset_link');
    }
    checkNewPassword(password, 'new_password');
    setPassword(context, account, password);
    return { detail: translate('password_reset_done', languageOf(request)) };
  });
}
