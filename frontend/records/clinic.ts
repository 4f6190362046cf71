import { environment } from '../core/environment';
import { NUMBER_PROBLEM_KEYS, numberText, readNumber } from '../core/forms/number-text';
import { DEFAULT_CURRENCY } from '../core/money/currencies';
import { percentToRate, rateToPercent } from '../core/money/vat-rate';
import { DEFAULT_COUNTRY, formatNational, isCountry, isValidPhone, toE164 } from '../core/phone/phone';

export function clinicUrl(id: number | string): string {
  return `${environment.apiBaseUrl}/clinics/${id}/`;
}

export type BillingMode = 'flat' | 'per_room_type';

export const LOGO_FIELDS = ['logo_light', 'logo_dark', 'logo_print', 'favicon'] as const;
export type LogoField = (typeof LOGO_FIELDS)[number];

/** Each logo field's label key, in display order. */
export const LOGO_LABEL_KEYS: Readonly<Record<LogoField, string>> = {
  logo_light: 'settings.logoLight',
  logo_dark: 'settings.logoDark',
  logo_print: 'settings.logoPrint',
  favicon: 'settings.favicon',
};

/** The clinic languages, named in their own language whatever the interface's. */
export const LOCALE_LABELS: Readonly<Record<'fr' | 'en', string>> = { fr: 'Français', en: 'English' };

/** The clinic record, as far as the client reads it. */
export interface Clinic {
  id: number;
  name?: string;
  country: string;
  phone: string;
  locale: string;
  currency: string;
  inpatient_billing_mode: BillingMode;
  inpatient_nightly_rate: string | null;
  vat_enabled: boolean;
  vat_rate: string | null;
  logo_light: string | null;
  logo_dark: string | null;
  logo_print: string | null;
  favicon: string | null;
}

/** What the settings page edits; number fields stay text, as typed in the interface's language. */
export interface ClinicSettings {
  country: string;
  phone: string;
  locale: string;
  currency: string;
  billingMode: BillingMode;
  nightlyRate: string;
  vatEnabled: boolean;
  vatPercent: string;
}

/** The page before (or without) a record. */
export function defaultClinicSettings(): ClinicSettings {
  return {
    country: DEFAULT_COUNTRY,
    phone: '',
    locale: 'fr',
    currency: DEFAULT_CURRENCY,
    billingMode: 'flat',
    nightlyRate: '',
    vatEnabled: false,
    vatPercent: '',
  };
}

/**
 * The record as the page shows it: the phone in its country's national
 * manner, the rate as a percent, numbers as `language` writes them.
 */
export function clinicSettings(clinic: Clinic, language: string): ClinicSettings {
  const country = isCountry(clinic.country) ? clinic.country : DEFAULT_COUNTRY;
  return {
    country,
    phone: formatNational(clinic.phone, country) ?? '',
    locale: clinic.locale,
    currency: clinic.currency,
    billingMode: clinic.inpatient_billing_mode,
    nightlyRate: numberText(clinic.inpatient_nightly_rate, language),
    vatEnabled: clinic.vat_enabled,
    vatPercent: numberText(rateToPercent(clinic.vat_rate), language),
  };
}

/** Strictly between 0 and 100: no VAT is said by the switch, not by a rate of 0. */
export function isValidVatPercent(text: string, language: string): boolean {
  const percent = readNumber(text, language);
  return percent.kind === 'number' && percent.value > 0 && percent.value < 100;
}

/** Why a typed number has more digits than a number keeps, as a dictionary key; null when it has not. */
function digitsProblem(text: string, language: string): string | null {
  const reading = readNumber(text, language);
  return reading.kind === 'unreadable' && reading.problem === 'tooManyDigits' ? NUMBER_PROBLEM_KEYS.tooManyDigits : null;
}

/** Why a VAT percent typed cannot be sent, as a dictionary key; null when it can. */
export function vatPercentProblem(text: string, language: string): string | null {
  return digitsProblem(text, language) ?? (isValidVatPercent(text, language) ? null : 'settings.vatRateInvalid');
}

/** Why a nightly rate typed cannot be sent, as a dictionary key; null when it can, a blank one being no rate. */
export function nightlyRateProblem(text: string, language: string): string | null {
  return digitsProblem(text, language) ?? (readNumber(text, language).kind === 'unreadable' ? 'settings.nightlyRateInvalid' : null);
}

/** The phone as sent, and whether country or phone moved from the record. */
export function contactChange(settings: Pick<ClinicSettings, 'country' | 'phone'>, clinic: Pick<Clinic, 'country' | 'phone'>): {
  phone: string;
  changed: boolean;
} {
  const phone = toE164(settings.phone, settings.country);
  return { phone, changed: settings.country !== clinic.country || phone !== (clinic.phone ?? '') };
}

/** Why the settings cannot be sent, as a dictionary key; null when they can. */
export function settingsProblem(settings: ClinicSettings, clinic: Pick<Clinic, 'country' | 'phone'>, language: string): string | null {
  if (contactChange(settings, clinic).changed && !isValidPhone(settings.phone, settings.country)) {
    return 'common.validation.phoneInvalidForCountry';
  }
  // Sent whatever the billing mode: never dropped for being unreadable.
  return nightlyRateProblem(settings.nightlyRate, language) ?? (settings.vatEnabled ? vatPercentProblem(settings.vatPercent, language) : null);
}

/**
 * The parts of a save, in order: country and phone only when they moved,
 * the always-sent choices, the nightly rate when there is one, the VAT
 * flag and, when on, its rate; then one part per chosen logo file. Numbers
 * are read in `language` and go as the server writes decimals; called once
 * `settingsProblem` finds none.
 */
export function settingsParts(
  settings: ClinicSettings,
  clinic: Pick<Clinic, 'country' | 'phone'>,
  language: string,
  files: Partial<Record<LogoField, File>> = {},
): [string, string | File][] {
  const parts: [string, string | File][] = [];
  const contact = contactChange(settings, clinic);
  if (contact.changed) {
    parts.push(['country', settings.country], ['phone', contact.phone]);
  }
  parts.push(['locale', settings.locale], ['currency', settings.currency], ['inpatient_billing_mode', settings.billingMode]);
  const nightlyRate = readNumber(settings.nightlyRate, language);
  if (nightlyRate.kind === 'number') {
    parts.push(['inpatient_nightly_rate', nightlyRate.text]);
  }
  parts.push(['vat_enabled', settings.vatEnabled ? 'true' : 'false']);
  const percent = readNumber(settings.vatPercent, language);
  if (settings.vatEnabled && percent.kind === 'number') {
    parts.push(['vat_rate', percentToRate(percent.value)]);
  }
  for (const field of LOGO_FIELDS) {
    const file = files[field];
    if (file) {
      parts.push([field, file]);
    }
  }
  return parts;
}

export function settingsFormData(parts: readonly [string, string | File][]): FormData {
  const body = new FormData();
  for (const [name, value] of parts) {
    if (value instanceof File) {
      body.append(name, value, value.name);
    } else {
      body.append(name, value);
    }
  }
  return body;
}
