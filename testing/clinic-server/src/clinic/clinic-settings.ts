/**
 * The clinic record's settings as an administrator changes them: each part
 * checked, nothing stored until every part has passed.
 */
import { randomBytes } from 'node:crypto';
import type { FastifyRequest } from 'fastify';
import type { Clinic, MediaFile } from '../model/accounts.ts';
import { moneyText, parseMoney, parseRate, rateText } from '../model/money.ts';
import { invalidField } from '../shared/errors.ts';

export const CURRENCIES = ['XOF', 'XAF', 'GNF', 'CDF', 'MAD', 'DZD', 'NGN', 'GHS', 'KES', 'EUR', 'USD', 'GBP', 'CAD', 'CHF'] as const;
export const LOGO_FIELDS = ['logo_light', 'logo_dark', 'logo_print', 'favicon'] as const;
export type LogoField = (typeof LOGO_FIELDS)[number];
export const LOGO_MAX_BYTES = 2 * 1024 * 1024;

const E164 = /^\+[1-9]\d{6,14}$/;
const regionNames = new Intl.DisplayNames(['en'], { type: 'region', fallback: 'code' });

/** A two-letter code of a region that exists ("SN", "FR"); "ZZ" and "sn" are not. */
export function isRegion(code: string): boolean {
  return /^[A-Z]{2}$/.test(code) && code !== 'ZZ' && regionNames.of(code) !== code;
}

/** The empty text, or a number in E.164 form. */
export function isE164OrBlank(phone: string): boolean {
  return phone === '' || E164.test(phone);
}

interface Logo {
  contentType: string;
  extension: string;
  bytes: Buffer;
}

/** Raster images only: a logo is shown by the client and printed on documents, never run. */
function logoType(bytes: Buffer): { contentType: string; extension: string } | null {
  const starts = (...signature: number[]) => signature.every((byte, index) => bytes[index] === byte);
  if (starts(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a)) return { contentType: 'image/png', extension: 'png' };
  if (starts(0xff, 0xd8, 0xff)) return { contentType: 'image/jpeg', extension: 'jpg' };
  if (starts(0x47, 0x49, 0x46, 0x38)) return { contentType: 'image/gif', extension: 'gif' };
  if (starts(0x52, 0x49, 0x46, 0x46) && bytes.subarray(8, 12).toString('latin1') === 'WEBP') return { contentType: 'image/webp', extension: 'webp' };
  if (starts(0x00, 0x00, 0x01, 0x00)) return { contentType: 'image/x-icon', extension: 'ico' };
  return null;
}

export interface SettingsBody {
  values: Record<string, unknown>;
  logos: Map<LogoField, Buffer>;
}

/** The parts of a multipart body (or the members of a JSON one); of two parts with one name, the last. */
export async function readSettingsBody(request: FastifyRequest): Promise<SettingsBody> {
  const values: Record<string, unknown> = {};
  const logos = new Map<LogoField, Buffer>();
  if (!request.isMultipart()) {
    const body = request.body;
    if (typeof body === 'object' && body !== null && !Array.isArray(body)) Object.assign(values, body);
    return { values, logos };
  }
  for await (const part of request.parts({ limits: { fileSize: LOGO_MAX_BYTES, files: 16 } })) {
    if (part.type === 'file') {
      let bytes: Buffer;
      try {
        bytes = await part.toBuffer();
      } catch (error) {
        if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') throw invalidField(part.fieldname, 'file_too_large');
        throw error;
      }
      if ((LOGO_FIELDS as readonly string[]).includes(part.fieldname)) logos.set(part.fieldname as LogoField, bytes);
    } else {
      values[part.fieldname] = part.value;
    }
  }
  return { values, logos };
}

function text(values: Record<string, unknown>, field: string): string {
  const value = values[field];
  if (typeof value !== 'string') throw invalidField(field);
  return value.trim();
}

function flag(values: Record<string, unknown>, field: string): boolean {
  const value = values[field];
  if (value === true || value === 'true') return true;
  if (value === false || value === 'false') return false;
  throw invalidField(field);
}

function choice<T extends string>(values: Record<string, unknown>, field: string, allowed: readonly T[]): T {
  const value = text(values, field);
  if (!allowed.includes(value as T)) throw invalidField(field, 'invalid_choice');
  return value as T;
}

/**
 * The changes a body asks of the clinic, every part checked; logos come back
 * as media files under new addresses. Throws 400 on the first part at fault.
 */
export function settingsChanges(clinic: Clinic, body: SettingsBody): { changes: Partial<Clinic>; media: Map<string, MediaFile> } {
  const { values } = body;
  const changes: Partial<Clinic> = {};
  const has = (field: string) => Object.hasOwn(values, field) && values[field] !== undefined;
  if (has('country')) {
    const country = text(values, 'country').toUpperCase();
    if (!isRegion(country)) throw invalidField('country', 'invalid_country');
    changes.country = country;
  }
  if (has('phone')) {
    const phone = values.phone === null ? '' : text(values, 'phone');
    if (!isE164OrBlank(phone)) throw invalidField('phone', 'invalid_phone');
    changes.phone = phone;
  }
  if (has('locale')) changes.locale = choice(values, 'locale', ['fr', 'en'] as const);
  if (has('currency')) changes.currency = choice(values, 'currency', CURRENCIES);
  if (has('inpatient_billing_mode')) changes.inpatient_billing_mode = choice(values, 'inpatient_billing_mode', ['flat', 'per_room_type'] as const);
  if (has('inpatient_nightly_rate')) {
    const raw = values.inpatient_nightly_rate;
    if (raw === null || raw === '') changes.inpatient_nightly_rate = null;
    else {
      const rate = parseMoney(raw);
      if (rate === null || rate < 0) throw invalidField('inpatient_nightly_rate', 'invalid_amount');
      changes.inpatient_nightly_rate = moneyText(rate);
    }
  }
  if (has('vat_enabled')) changes.vat_enabled = flag(values, 'vat_enabled');
  if (has('vat_rate')) {
    const rate = parseRate(values.vat_rate);
    // A fraction strictly between 0 and 1, as the settings page's 0 to 100 % (both excluded).
    if (rate === null || rate <= 0 || rate >= 10000) throw invalidField('vat_rate', 'vat_rate_invalid');
    changes.vat_rate = rateText(rate);
  }
  const media = new Map<string, MediaFile>();
  for (const [field, bytes] of body.logos) {
    const type = logoType(bytes);
    if (type === null) throw invalidField(field, 'invalid_logo');
    const logo: Logo = { ...type, bytes };
    // A new address for every upload, so no cache shows the old image.
    const path = `/media/clinics/${clinic.id}/${field.replace('_', '-')}-${randomBytes(6).toString('hex')}.${logo.extension}`;
    media.set(path, { contentType: logo.contentType, bytes: logo.bytes });
    changes[field] = path;
  }
  return { changes, media };
}
