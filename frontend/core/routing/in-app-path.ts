// Any origin works here: it only has to be one no real address can share.
const PROBE_ORIGIN = 'http://in-app.invalid';

/**
 * The address itself when it is a path of this client ("/patients?page=2"),
 * otherwise "/". Addresses that reach the client from outside (the sign-in
 * page's `returnUrl`, the address opened after a language switch) pass through
 * here so that a crafted link cannot send the user to another site:
 * "//host", "/\host", "https://host" and the like all resolve elsewhere.
 */
export function inAppPath(address: unknown): string {
  if (typeof address !== 'string' || !address.startsWith('/')) {
    return '/';
  }
  // Browsers read "\" as "/" and drop tabs and line breaks, so "/\host" and
  // "/\t/host" would leave the origin; control characters are refused outright.
  if (address[1] === '/' || address[1] === '\\' || /[\u0000-\u001f\u007f]/.test(address)) {
    return '/';
  }
  try {
    return new URL(address, PROBE_ORIGIN).origin === PROBE_ORIGIN ? address : '/';
  } catch {
    return '/';
  }
}
