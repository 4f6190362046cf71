/**
 * Screenshots of the sign-in page (with its notice to an account without a
 * usable role) and of the signed-in frame, in French and English, on a
 * 1280 x 800 window and a 390 x 844 handset, for checking the layout by eye.
 * Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/take.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import type { Page } from 'playwright-core';

import { Screenshots, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf, settle } = servers.client;
const { controls } = servers;

const VIEWPORTS = [
  { name: 'desktop', width: 1280, height: 800 },
  { name: 'handset', width: 390, height: 844 },
] as const;
const ACCOUNTS = ['admin', 'nurse', 'accountant'] as const;

const browser = await launchBrowser();
try {
  await controls.reset();
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, storage: Record<string, string>, path: string, after?: (page: Page) => Promise<void>) =>
        // The pause lets the drawer and menu animations end.
        shots.shoot(browser, { name: `${lang}-${viewport.name}-${name}`, storage: { clinic_language: lang, ...storage }, size: viewport, path, after, pause: 400 });

      await shot('login', {}, '/login');
      await shot('login-error', {}, '/login', async (page) => {
        await page.fill('app-login input[type="email"]', 'admin@demo.korvel.test');
        await page.fill('app-login input[autocomplete="current-password"]', 'not-the-password');
        await page.click(`app-login ${SUBMIT_BUTTON}`);
        await page.waitForSelector('app-login .form-error');
      });
      // An account with no role the client can use, signed out and told why.
      await shot('login-no-role', sessionStorageOf(await controls.signIn('noroles')), '/');
      await shot('forgot-password', {}, '/forgot-password');
      await shot('reset-password', {}, '/reset-password?uid=MQ&token=0123456789abcdef');
      await shot('reset-password-incomplete', {}, '/reset-password?uid=MQ');
      if (viewport.name === 'desktop') {
        await shot('login-dark', { clinic_theme_preference: 'dark' }, '/login');
        const admin = sessionStorageOf(await controls.signIn('admin'));
        await shot('admin-dark', { ...admin, clinic_theme_preference: 'dark' }, '/');
      }
      for (const account of ACCOUNTS) {
        const storage = sessionStorageOf(await controls.signIn(account));
        await shot(account, storage, '/');
        if (viewport.name === 'handset' && account === 'admin') {
          await shot(`${account}-drawer`, storage, '/', async (page) => {
            await page.click('app-bottom-nav .more');
            await settle(page);
          });
        }
        if (account === 'admin') {
          await shot(`${account}-user-menu`, storage, '/', async (page) => {
            await page.click('.chip');
            await page.waitForSelector('.mat-mdc-menu-panel');
          });
          for (const [name, item, dialog] of [
            ['photo-dialog', 0, 'app-my-photo-dialog'],
            ['password-dialog', 1, 'app-change-password-dialog'],
          ] as const) {
            await shot(`${account}-${name}`, storage, '/', async (page) => {
              await page.click('.chip');
              await page.click(`.mat-mdc-menu-panel button >> nth=${item}`);
              await page.waitForSelector(dialog);
              if (dialog === 'app-change-password-dialog') {
                // With its error lines and the server's refusal on show.
                await page.fill(`${dialog} input[autocomplete="new-password"] >> nth=0`, 'court');
                await page.click(`${dialog} ${SUBMIT_BUTTON}`);
              }
            });
          }
        }
      }
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
