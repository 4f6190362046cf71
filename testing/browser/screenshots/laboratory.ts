/**
 * Screenshots of the laboratory pages in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the test catalogue and its dialog (new with
 * its rule messages, edit), the order list (a technician's, a doctor's with a
 * search that finds nothing) and the order form, an order at each step as
 * the person who acts sees it (requested, entering results with an abnormal
 * one and while they are saved, completed for the prescriber, validated with a correction, its
 * history and an attachment), the correction dialog, a missing order; and
 * the result report rendered to PNG with pdftoppm. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/laboratory.ts [output folder]
 *
 * Writes PNG files to the folder given, else testing/browser/screenshots/out/
 * (git-ignored).
 */
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { API_BASE, launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

interface Order {
  id: number;
  status: string;
  doctor: number;
  has_abnormal: boolean;
  items: { result: { attachment_name: string | null; correction_reason: string | null } | null; history: unknown[] }[];
}

const browser = await launchBrowser();
try {
  await controls.reset();
  const sessions = {
    admin: await controls.signIn('admin'),
    doctor: await controls.signIn('doctor'),
    labtech: await controls.signIn('labtech'),
  };
  const orders = (await servers.api(sessions.labtech.access, 'fr').json<{ results: Order[] }>('GET', '/laboratory/orders/?page_size=100')).results;
  const find = (match: (order: Order) => boolean) => {
    const order = orders.find(match);
    if (!order) throw new Error('no demo order for a screenshot');
    return order.id;
  };
  const requested = find((order) => order.status === 'requested');
  const entering = find((order) => order.status === 'in_progress' && order.has_abnormal);
  const completed = find((order) => order.status === 'completed' && order.doctor === 1 && order.items.some((item) => item.result));
  const corrected = find((order) => order.status === 'validated' && order.items.some((item) => item.history.length > 0));
  const attached = find((order) => order.status === 'validated' && order.items.some((item) => item.result?.attachment_name));

  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = async (name: string, who: keyof typeof sessions, path: string, after?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, {
          name: `${lang}-${viewport.name}-laboratory-${name}`,
          // A fresh session each time: the run outlasts an access token.
          storage: { clinic_language: lang, ...sessionStorageOf(await controls.signIn(who)) },
          size: viewport,
          path,
          after,
          fullPage: !name.includes('dialog') && !name.includes('form'),
        });

      await shot('catalogue', 'admin', '/lab-tests');
      await shot('catalogue-new-dialog', 'admin', '/lab-tests', async (page) => {
        await page.click('app-lab-test-list button.new');
        await page.fill('app-lab-test-form .price input', '-5');
        await page.fill('app-lab-test-form .reference-min input', '10');
        await page.fill('app-lab-test-form .reference-max input', '5');
        await page.click(`app-lab-test-form ${SUBMIT_BUTTON}`);
        await page.locator('app-lab-test-form mat-error').first().waitFor();
      });
      await shot('catalogue-edit-dialog', 'admin', '/lab-tests', async (page) => {
        await page.locator('app-lab-test-list button.edit').nth(1).click();
        await page.locator('app-lab-test-form').waitFor();
      });
      await shot('orders-technician', 'labtech', '/laboratory');
      await shot('orders-doctor-empty-search', 'doctor', '/laboratory?search=zzzz&status=validated');
      await shot('order-form', 'doctor', '/laboratory', async (page) => {
        await page.click('app-lab-order-list button.new');
        await page.locator('app-lab-order-form app-patient-picker input').fill('awa diop');
        await page.locator('mat-option', { hasText: /Awa Diop/ }).first().click();
        await page.locator('app-lab-order-form .tests mat-select').click();
        await page.locator('.cdk-overlay-pane mat-option').nth(5).click();
        await page.locator('.cdk-overlay-pane mat-option').nth(10).click();
        await page.keyboard.press('Escape');
        await page.fill('app-lab-order-form .clinical-note textarea', 'À jeun depuis 22 h.');
      });
      await shot('order-form-errors', 'doctor', '/laboratory', async (page) => {
        await page.click('app-lab-order-list button.new');
        await page.click(`app-lab-order-form ${SUBMIT_BUTTON}`);
        await page.locator('app-lab-order-form mat-error').first().waitFor();
      });
      await shot('order-requested', 'labtech', `/laboratory/orders/${requested}`);
      await shot('order-entering', 'labtech', `/laboratory/orders/${entering}`);
      // Save results under way (its answer held): that button busy, the other steps disabled.
      await shot('order-saving', 'labtech', `/laboratory/orders/${entering}`, async (page) => {
        await page.route(`${API_BASE}/laboratory/orders/${entering}/results/`, () => new Promise(() => undefined));
        await page.locator('app-lab-order-detail article.item .entry .value input').first().fill('4.2');
        await page.click('app-lab-order-detail button.save-results');
        await page.waitForSelector('app-lab-order-detail button.save-results[aria-busy="true"]');
      });
      await shot('order-completed-prescriber', 'doctor', `/laboratory/orders/${completed}`);
      await shot('order-validated-corrected', 'labtech', `/laboratory/orders/${corrected}`, async (page) => {
        await page.locator('details.history summary').first().click();
      });
      await shot('order-validated-attachment', 'doctor', `/laboratory/orders/${attached}`);
      await shot('correction-dialog', 'labtech', `/laboratory/orders/${corrected}`, async (page) => {
        await page.locator('app-lab-order-detail button.correct').first().click();
        await page.fill('app-lab-result-correction .value input', '');
        await page.click(`app-lab-result-correction ${SUBMIT_BUTTON}`);
        await page.locator('app-lab-result-correction mat-error').first().waitFor();
      });
      await shot('order-not-found', 'labtech', '/laboratory/orders/999999');
    }

    for (const [name, id] of [
      ['corrected', corrected],
      ['attachment', attached],
    ] as const) {
      const report = await servers.api((await controls.signIn('doctor')).access, lang).bytes(`/laboratory/orders/${id}/pdf/`);
      shots.pdf(report, `${lang}-laboratory-report-${name}`, 60);
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
