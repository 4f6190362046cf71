/**
 * Screenshots of the header search's open panel in French and English on a
 * 1440 x 900 window: hits in every group, hits for a doctor only, and no
 * result. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/global-search.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) or the folder given.
 */
import { Screenshots, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

const SHOTS = [
  { name: 'groups', q: 'ma' },
  { name: 'doctor', q: 'rythmologie' },
  { name: 'none', q: 'zzz' },
] as const;

const browser = await launchBrowser();
try {
  await controls.reset();
  const secretary = sessionStorageOf(await controls.signIn('secretary'));
  for (const lang of ['fr', 'en'] as const) {
    await shots.visit(browser, { storage: { clinic_language: lang, ...secretary }, size: { width: 1440, height: 900 }, path: '/patients' }, async (page) => {
      const box = page.locator('app-global-search input');
      for (const { name, q } of SHOTS) {
        const answer = page.waitForResponse((response) => new URL(response.url()).searchParams.get('q') === q);
        await box.fill(q);
        await answer;
        await page.waitForFunction(() => {
          const search = document.querySelector('app-global-search');
          return !!search && !search.querySelector('mat-spinner') && !!search.querySelector('.panel .hit, .panel .no-results');
        });
        await page.waitForTimeout(200);
        await shots.take(page, `${lang}-desktop-global-search-${name}`);
      }
    });
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
