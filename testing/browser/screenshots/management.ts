/**
 * Screenshots of the management pages in French and English, on a
 * 1440 x 900 window and a 390 x 844 handset: departments, staff, doctors and
 * their dialogs, the audit log, the activity report, the clinic settings and
 * the clinic registration; and the activity report and user guide PDFs
 * rendered to PNG with pdftoppm. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/management.ts [folder]
 *
 * Writes PNG files to testing/browser/screenshots/out/ (git-ignored) unless a folder is given.
 */
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

/** Waits for the page's first content: rows, cards, an empty state or a form. */
async function ready(page: Page, selector: string): Promise<void> {
  await page.waitForSelector(selector, { state: 'attached' });
  await page.waitForFunction(() => !document.querySelector('mat-spinner'));
}

const browser = await launchBrowser();
try {
  await controls.reset();
  let adminSession = await controls.signIn('admin');
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      // A fresh session for each pass: a pass outlasts an access token, and a
      // refresh would retire the refresh token the next clients start with.
      adminSession = await controls.signIn('admin');
      const admin = sessionStorageOf(adminSession);
      const shot = (name: string, storage: Record<string, string>, path: string, first: string, after?: (page: Page) => Promise<void>, fullPage = false) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-management-${name}`,
          storage: { clinic_language: lang, ...storage },
          size: viewport,
          path,
          ready: (page) => ready(page, first),
          after,
          fullPage,
        });
      const list = (tag: string) => `${tag} table, ${tag} app-record-card, ${tag} app-list-empty-state`;

      await shot('departments', admin, '/departments', list('app-department-list'));
      await shot('department-form', admin, '/departments', list('app-department-list'), async (page) => {
        await page.click('app-department-list button.new');
        await page.waitForSelector('app-department-form .name input');
        await page.click('app-department-form app-submit-button button');
      });
      await shot('staff', admin, '/staff', list('app-staff-list'));
      await shot('staff-form-new', admin, '/staff', list('app-staff-list'), async (page) => {
        await page.click('app-staff-list button.new');
        await page.waitForSelector('app-staff-form .role-block');
        await page.click('app-staff-form .role-clinic_admin input');
        await page.click('app-staff-form .role-accountant input');
      });
      await shot('staff-form-doctor', admin, '/staff?search=docdesk', list('app-staff-list'), async (page) => {
        const row = page.locator('app-staff-list tr.mat-mdc-row, app-staff-list app-record-card').filter({ hasText: /Médecin|Doctor/ }).first();
        await row.locator('button.edit').click();
        await page.waitForSelector('app-staff-form .doctor-note');
      });
      await shot('staff-password', admin, '/staff', list('app-staff-list'), async (page) => {
        await page.locator('app-staff-list button.reset-password:not([disabled])').first().click();
        await page.waitForSelector('app-staff-password-dialog input');
      });
      await shot('doctors', admin, '/doctors', list('app-doctor-list'));
      await shot('doctor-form-new', admin, '/doctors', list('app-doctor-list'), async (page) => {
        await page.click('app-doctor-list button.new');
        await page.waitForSelector('app-doctor-form .username input');
      });
      await shot('doctor-from-staff', admin, '/doctors', list('app-doctor-list'), async (page) => {
        await page.click('app-doctor-list button.from-staff');
        await page.waitForSelector('app-doctor-from-staff-dialog .member mat-select');
        await page.click('app-doctor-from-staff-dialog button.save');
      });
      await shot('audit-log', admin, '/audit-log', list('app-audit-log-list'));
      await shot('reports', admin, '/reports', 'app-activity-report button.generate');
      await shot('reports-unreadable-day', admin, '/reports', 'app-activity-report button.generate', async (page) => {
        await page.fill('app-activity-report .date-from input', '31/13/2026');
        await page.click('app-activity-report button.generate');
        await page.waitForSelector('app-activity-report .date-from mat-error');
      });
      await shot('settings', admin, '/settings', 'app-settings button.save', undefined, true);
      await shot('register', {}, '/register', 'app-register-clinic form', async (page) => {
        await page.click('app-register-clinic .is-doctor input');
        await page.click('app-register-clinic app-submit-button button');
      }, true);
    }

    // The documents as the server writes them, page by page.
    for (const [name, path] of [
      ['activity-report', '/reports/activity/'],
      ['user-guide', '/clinics/user-guide/'],
    ] as const) {
      shots.pdf(await servers.api(adminSession.access, lang).bytes(path), `${lang}-${name}`, 60);
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
