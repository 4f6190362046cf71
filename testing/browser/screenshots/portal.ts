/**
 * Screenshots of the patient portal in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the three activation steps, each portal
 * page, the booking dialog, a cancellation question and the handset drawer;
 * and the patient's three PDFs (a prescription, an invoice, a laboratory
 * report) rendered to PNG with pdftoppm. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/portal.ts [output folder]
 *
 * Writes PNG files to the folder given, else to
 * testing/browser/screenshots/out/ (git-ignored).
 */
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

/** Awa Diop's record, not activated in the demo data. */
const AWA = { number: 'PAT-2025-00001', phone: '+221 77 412 36 58', born: { fr: '12/04/1988', en: '4/12/1988' }, email: 'awa.diop@exemple.sn' };

const CARDS = ':is(app-portal-appointments, app-portal-prescriptions, app-portal-invoices, app-portal-lab-results) :is(.portal-card, app-list-empty-state), app-portal-medical-record :is(.record, app-list-empty-state)';

const browser = await launchBrowser();
try {
  await controls.reset();
  // The documents' reads; each shot signs in afresh, as access tokens are short-lived and refresh tokens single-use.
  const patient = sessionStorageOf(await controls.signIn('patient'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, path: string, signedIn: boolean, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-portal-${name}`,
          storage: { clinic_language: lang, ...(signedIn ? sessionStorageOf(await controls.signIn('patient')) : {}) },
          size: viewport,
          path,
          clock: { timeZone: 'Africa/Dakar' },
          // A loaded machine may take its time.
          timeout: 90_000,
          ready: signedIn ? CARDS : undefined,
          after,
        });
      const identify = async (page: Page) => {
        await page.fill('app-activation .patient-number input', AWA.number);
        await page.fill('app-activation .phone input', AWA.phone);
        await page.fill('app-activation .date-of-birth input', AWA.born[lang]);
      };
      await shot('activation-identify', '/activate', false, identify);
      await shot('activation-refused', '/activate', false, async (page) => {
        await identify(page);
        await page.fill('app-activation .patient-number input', 'PAT-2025-00002');
        await page.click('app-activation app-submit-button button');
        await page.waitForSelector('app-activation app-form-alert p');
      });
      await shot('activation-verify', '/activate', false, async (page) => {
        await identify(page);
        await page.click('app-activation app-submit-button button');
        await page.waitForSelector('app-activation form.verify');
        await page.fill('app-activation .code input', '123456');
        await page.fill('app-activation .username input', 'awa.diop');
      });
      await shot('activation-done', '/activate', false, async (page) => {
        await identify(page);
        await page.click('app-activation app-submit-button button');
        await page.waitForSelector('app-activation form.verify');
        const mail = (await (await fetch(`${servers.standIn.url}/__test__/activation-mail?email=${encodeURIComponent(AWA.email)}`)).json()) as { code: string };
        await page.fill('app-activation .code input', mail.code);
        await page.fill('app-activation .username input', `awa-${lang}-${viewport.name}`);
        await page.fill('app-activation .password input', 'Baobab-2026');
        await page.click('app-activation app-submit-button button');
        await page.waitForSelector('app-activation .status-success');
      });
      // The next activation shot starts from an unactivated Awa again.
      await controls.reset();

      await shot('appointments', '/portal/appointments', true);
      await shot('appointments-cancel-question', '/portal/appointments', true, async (page) => {
        await page.locator('app-portal-appointments button.cancel').first().click();
        await page.waitForSelector('app-portal-appointments .question');
      });
      await shot('appointments-booking', '/portal/appointments', true, async (page) => {
        await page.click('app-portal-appointments button.book');
        await page.waitForSelector('app-portal-appointment-form mat-select');
        await page.click('app-portal-appointment-form app-submit-button button');
        await page.waitForSelector('app-portal-appointment-form mat-error');
      });
      await shot('prescriptions', '/portal/prescriptions', true);
      await shot('invoices', '/portal/invoices', true);
      await shot('medical-record', '/portal/medical-record', true);
      await shot('lab-results', '/portal/lab-results', true);
      await shot('account-menu', '/portal/appointments', true, async (page) => {
        await page.click('app-portal-shell button.account');
        await page.waitForSelector('.mat-mdc-menu-panel button.logout');
      });
      if (viewport.name === 'handset') {
        await shot('drawer', '/portal/appointments', true, async (page) => {
          await page.click('app-bottom-nav button.tab.more');
          await page.waitForSelector('app-portal-shell mat-sidenav.mat-drawer-opened');
        });
      }
    }
    // The patient's documents, as a viewer shows their first page.
    const api = servers.api((await controls.signIn('patient')).access, lang);
    const read = <T>(path: string) => api.json<{ results: T[] }>('GET', path);
    const prescription = (await read<{ id: number; status: string }>('/prescriptions/?page=1')).results.find((row) => row.status === 'validated');
    const invoice = (await read<{ id: number; status: string }>('/billing/?page=1')).results.find((row) => row.status !== 'draft');
    const order = (await read<{ id: number }>('/laboratory/orders/?page=1')).results[0];
    const documents: Record<string, string | null> = {
      prescription: prescription ? `/prescriptions/${prescription.id}/pdf/` : null,
      invoice: invoice ? `/billing/${invoice.id}/pdf/` : null,
      'lab-report': order ? `/laboratory/orders/${order.id}/pdf/` : null,
    };
    for (const [name, path] of Object.entries(documents)) {
      if (!path) {
        console.error(`no ${name} of the patient to render`);
        continue;
      }
      shots.pdf(await api.bytes(path), `${lang}-portal-${name}`, 60, 'first');
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
