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
import { HARNESS, Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers(HARNESS);
const shots = new Screenshots(servers);
const { launchBrowser, openClient } = servers.client;
const { cameraShowing } = await import('../support/camera-codes');

const camera = await cameraShowing();
const browsers = {
  scanning: await launchBrowser({ camera }),
  denied: await launchBrowser({ camera, cameraAccess: 'denied' }),
};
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
          await shots.take(client.page, `${lang}-${viewport.name}-scan-${state}`);
        } finally {
          await client.close();
        }
      }
    }
  }
} finally {
  await Promise.all(Object.values(browsers).map((browser) => browser.close()));
  await servers.close();
}
shots.report();
