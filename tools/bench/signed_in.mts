/**
 * Prints a page script that stores a demo account's session in local storage,
 * as the client keeps it once signed in, then opens an address of the client.
 *
 *     signed_in.mts STAND_IN_URL ACCOUNT PATH      (ACCOUNT: "secretary", "doctor"…)
 */
const [url, account, path] = process.argv.slice(2);
if (!url || !account || !path) {
  console.error('usage: signed_in.mts STAND_IN_URL ACCOUNT PATH');
  process.exit(2);
}
process.env.KORVEL_STAND_IN_URL = url;
const { standIn } = await import('../../testing/browser/support/stand-in.ts');
const session = await standIn.signIn(account);
const storage = {
  clinic_access_token: session.access,
  clinic_refresh_token: session.refresh,
  clinic_user: JSON.stringify(session.user),
};
console.log(`for (const [key, value] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(key, value);`);
console.log(`location.replace(${JSON.stringify(path)});`);
