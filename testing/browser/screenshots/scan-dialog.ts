/**
 * Screenshots of the scan dialog while it scans (a white camera frame) and
 * with the camera refused, in French and English, on a 1440 x 900 window and
 * a 390 x 844 handset. The dialog is opened through the harness build, as the
 * pages open it. Builds nothing: run "npx ng build --configuration
 * browser-test" first.
 *
 *     npx tsx testing/browser/screenshots/scan-dialog.ts [folder]
 *
 * Writes PNG files to the folder, by default testing/browser/screenshots/out/
 * (git-ignored).
 */
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startStandIn } from '../support/stand-in-process';
import { serveStatic } from '../support/static-server';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../..');
const harnessDir = join(root, 'dist/browser-harness/browser');
const outDir = resolve(process.argv[2] ?? join(here, 'out'));

if (!existsSync(join(harnessDir, 'index.html'))) {
  console.error(`missing build in ${harnessDir}: run "npx ng build --configuration browser-test" first`);
  process.exit(1);
}
mkdirSync(outDir, { recursive: true });

const standIn = await startStandIn(join(root, 'testing/clinic-server'));
const harness = await serveStatic(harnessDir);
// The support modules read these when they load.
process.env.KORVEL_STAND_IN_URL = standIn.url;
process.env.KORVEL_HARNESS_URL = harness.url;
const { launchBrowser, openClient } = await import('../support/client');
const { cameraShowing } = await import('../support/camera-codes');

const VIEWPORTS = [
  { name: 'desktop', width: 1440, height: 900 },
  { name: 'handset', width: 390, height: 844 },
] as const;

const camera = await cameraShowing();
const browsers = {
  scanning: await launchBrowser({ camera }),
  denied: await launchBrowser({ camera, cameraAccess: 'denied' }),
};
const written: string[] = [];
try {
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      for (const [state, browser] of Object.entries(browsers)) {
        const client = await openClient(browser, { build: 'harness', storage: { clinic_language: lang } });
        try {
          await client.page.setViewportSize({ width: viewport.width, height: viewport.height });
          await client.open('/login');
          const hint = await client.page.evaluate(
            (key) => (window as unknown as { korvelHarness: { translate(key: string): string } }).korvelHarness.translate(key),
            state === 'scanning' ? 'barcode.hint' : 'barcode.denied',
          );
          await client.page.evaluate(() => {
            void (window as unknown as { korvelHarness: { scan(): Promise<unknown> } }).korvelHarness.scan();
          });
          await client.page.waitForFunction(
            (text) => document.querySelector('app-barcode-scan-dialog .status')?.textContent?.includes(text) ?? false,
            hint,
          );
          // Let the dialog's opening animation end.
          await client.page.waitForTimeout(500);
          const file = join(outDir, `${lang}-${viewport.name}-scan-${state}.png`);
          await client.page.screenshot({ path: file });
          written.push(file);
        } finally {
          await client.close();
        }
      }
    }
  }
} finally {
  await Promise.all(Object.values(browsers).map((browser) => browser.close()));
  await Promise.all([harness.close(), standIn.stop()]);
}
console.log(written.join('\n'));
