/** How printed documents write days and amounts in each language. */
import type { Lang } from '../../model/language.ts';
import { clinicDayOf, clinicTimeOf } from '../clinic-clock.ts';

const LOCALES: Record<Lang, string> = { fr: 'fr-FR', en: 'en-US' };

export function localeOf(lang: Lang): string {
  return LOCALES[lang];
}

const dayFormats = new Map<Lang, Intl.DateTimeFormat>();

/** A calendar day (YYYY-MM-DD): "14/01/2026" in French, "Jan 14, 2026" in English. */
export function formatDay(iso: string, lang: Lang): string {
  let format = dayFormats.get(lang);
  if (!format) {
    format = new Intl.DateTimeFormat(LOCALES[lang], { day: '2-digit', month: lang === 'fr' ? '2-digit' : 'short', year: 'numeric', timeZone: 'UTC' });
    dayFormats.set(lang, format);
  }
  return format.format(new Date(`${iso}T00:00:00Z`));
}

/**
 * An amount in hundredths as money of `currency`: "87 300 F CFA" in French,
 * "F CFA 87,300" in English. A currency written without decimals still shows
 * the hundredths an amount has ("13 316,95 F CFA"), as the client does: the
 * printed total must be the stored one, never rounded.
 */
export function formatMoney(hundredths: number, currency: string, lang: Lang): string {
  const fraction = Number.isInteger(hundredths / 100) ? {} : { minimumFractionDigits: 2, maximumFractionDigits: 2 };
  return new Intl.NumberFormat(LOCALES[lang], { style: 'currency', currency, ...fraction }).format(hundredths / 100);
}

/** An instant as the clinic's wall clock shows it: "14/01/2026 09:40" in French, "Jan 14, 2026 09:40" in English. */
export function formatMoment(iso: string, lang: Lang): string {
  const instant = new Date(iso);
  return `${formatDay(clinicDayOf(instant), lang)} ${clinicTimeOf(instant).slice(0, 5)}`;
}
