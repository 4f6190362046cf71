/**
 * Screenshots of every list page in French and English on a 1440 x 900 and a
 * 1280 x 800 window and a 390 x 844 handset, each with its rows and with a
 * search that finds nothing (the empty state), for comparing the lists'
 * shared frame before and after a change by eye or pixel by pixel. Builds
 * nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/list-pages.ts [folder] [page]
 *
 * With a pattern ("stays", "staff|doctors"…), only the pages whose name it matches.
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf, settle } = servers.client;
const { controls } = servers;

const SIZES = [...VIEWPORTS, { name: 'laptop', width: 1280, height: 800 }] as const;

/** Each list page: its name in the files, the account that sees it, its address, and a query that finds nothing. */
const PAGES = [
  ['patients', 'admin', '/patients', '?search=zzzz'],
  ['appointments', 'admin', '/appointments', '?patientNumber=zzzz'],
  ['visitors', 'admin', '/visitors', ''],
  ['invoices', 'admin', '/billing', '?search=zzzz'],
  ['payments', 'admin', '/payments', '?search=zzzz'],
  ['medical-records', 'doctor', '/medical-records', '?search=zzzz'],
  ['consultations', 'admin', '/consultations', '?search=zzzz'],
  ['prescriptions', 'admin', '/prescriptions', '?search=zzzz'],
  ['medications', 'admin', '/pharmacy', ''],
  ['lab-orders', 'admin', '/laboratory', '?search=zzzz'],
  ['lab-tests', 'admin', '/lab-tests', ''],
  ['stays', 'admin', '/hospitalization/stays', '?search=zzzz'],
  ['staff', 'admin', '/staff', '?isActive=false&page=9'],
  ['doctors', 'admin', '/doctors', '?isActive=false&page=9'],
  ['departments', 'admin', '/departments', ''],
  ['audit-log', 'admin', '/audit-log', '?search=zzzz'],
  ['notifications', 'admin', '/notifications', '?search=zzzz'],
] as const;

const only = new RegExp(process.argv[3] ?? '');

const browser = await launchBrowser();
try {
  await controls.reset();
  for (const lang of ['fr', 'en'] as const) {
    for (const size of SIZES) {
      for (const [name, account, path, nothing] of PAGES.filter(([name]) => only.test(name))) {
        for (const [variant, query] of [['list', ''], ['empty', nothing]] as const) {
          if (variant === 'empty' && query === '') continue;
          // Signed in for each shot: a whole run outlasts an access token.
          const session = sessionStorageOf(await controls.signIn(account));
          await shots.shoot(browser, {
            name: `${lang}-${size.name}-${name}-${variant}`,
            storage: { clinic_language: lang, ...session },
            size,
            path: path + query,
            ready: async (page) => {
              // A state that never shows is itself worth a look: shoot what there is.
              await page
                .waitForSelector('main table, main app-record-card, main app-empty-state, main app-load-failure', { timeout: 10_000 })
                .catch(() => console.error(`${lang} ${size.name} ${name} ${variant}: no rows, cards or empty state`));
              await settle(page);
            },
            // Let ripples and the paginator's select settle.
            pause: 400,
            fullPage: true,
          });
        }
      }
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
