import { environment } from '../environment';

/**
 * True for addresses under the clinic server's API base. Only these get the
 * language header and the bearer token: the token is the user's identity and
 * must never travel to another host (a photo or document address the server
 * points at, a font service).
 */
export function isApiAddress(url: string, base: string = environment.apiBaseUrl): boolean {
  return url === base || url.startsWith(`${base}/`) || url.startsWith(`${base}?`);
}

/** Sign-in and refresh: they carry no bearer token and are never retried after a 401. */
export function isTokenAddress(url: string, base: string = environment.apiBaseUrl): boolean {
  return url.startsWith(`${base}/auth/token/`);
}
