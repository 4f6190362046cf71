import { environment } from '../environment';

/** The product name as the account pages and the frame show it. */
export const appName = 'Korvel';

/** Served with the client, relative to the document base. */
export const appLogo = 'brand/korvel-logo.png';

/**
 * The service's public web server: it holds the help audio under
 * "/aide-audio" and the legal pages beside it, so one configured address
 * serves both.
 */
const publicSiteUrl = environment.helpAudioBaseUrl.replace(/\/aide-audio$/, '');

export function termsUrl(language: string): string {
  return `${publicSiteUrl}/${language}/terms/`;
}

export function privacyUrl(language: string): string {
  return `${publicSiteUrl}/${language}/privacy/`;
}
