/**
 * Screenshots of the consultation, medical-record and prescription pages in
 * French and English, on a 1440 x 900 window and a 390 x 844 handset: the
 * lists (a doctor's, an administrator's, one filtered on a patient), the
 * dialogs new, in edit with the workflow, locked, with their rule messages,
 * and a record that failed to load; and the prescription PDFs (a draft, a
 * finalized one over two pages) rendered to PNG with pdftoppm. The clinic's
 * clock and the page's are pinned to one morning. Builds nothing: run
 * "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/consultations.ts [output folder]
 *
 * Writes PNG files to the folder given, else testing/browser/screenshots/out/
 * (git-ignored).
 */
import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';
import { SUBMIT_BUTTON } from '../support/submit-button';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { API_BASE, launchBrowser } = servers.client;
const { controls } = servers;

const browser = await launchBrowser();
try {
  // A Thursday morning in Dakar.
  await shots.pinClock('2026-03-05T10:30:00Z', 'Africa/Dakar');
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      // The pause lets dialog and ripple animations end.
      const shot = shots.signedIn(browser, lang, viewport, { pause: 600 });
      const listOf = (selector: string) => `${selector} table, ${selector} app-record-card, ${selector} app-list-empty-state`;
      const consultations = listOf('app-consultation-list');
      const records = listOf('app-medical-record-list');
      const prescriptions = listOf('app-prescription-list');

      await shot('consultations-list', 'doctor', '/consultations', consultations);
      await shot('consultations-list-admin', 'admin', '/consultations?status=completed', consultations);
      await shot('consultations-form-new', 'doctor', '/consultations', consultations, async (page) => {
        await page.click('button.new');
        await page.click(`app-consultation-form ${SUBMIT_BUTTON}`);
        await page.waitForTimeout(300);
        await page.click('app-consultation-form h2');
      });
      await shot('consultations-form-draft', 'doctor', '/consultations?status=draft&search=awa', consultations, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-consultation-form .complete-hint');
      });
      await shot('consultations-form-completed', 'admin', '/consultations?status=completed', consultations, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-consultation-form button.finalize');
      });
      await shot('consultations-form-locked', 'doctor', '/consultations?status=validated', consultations, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-consultation-form app-locked-banner');
      });

      await shot('medical-records-list', 'doctor', '/medical-records', records);
      await shot('medical-records-list-patient', 'doctor', '/medical-records?patient=1', records);
      await shot('medical-records-form', 'doctor', '/medical-records?search=awa', records, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-medical-record-form textarea');
      });
      await shot('medical-records-form-failed', 'doctor', '/medical-records?search=awa', records, async (page) => {
        await page.route(/\/medical-records\/\d+\/$/, (route) => route.abort('connectionrefused'));
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-medical-record-form app-load-failure');
      });

      await shot('prescriptions-list', 'doctor', '/prescriptions', prescriptions);
      await shot('prescriptions-list-admin', 'admin', '/prescriptions', prescriptions);
      await shot('prescriptions-form-new', 'doctor', '/prescriptions', prescriptions, async (page) => {
        await page.click('button.new');
        await page.locator('app-prescription-form app-patient-picker input').fill('awa');
        await page.locator('mat-option', { hasText: 'Awa Diop' }).first().click();
        await page.click('app-prescription-form button.add-line');
        await page.locator('app-prescription-form fieldset.line').nth(1).locator('.quantity input').fill('0');
        await page.click(`app-prescription-form ${SUBMIT_BUTTON}`);
        await page.waitForTimeout(300);
        await page.click('app-prescription-form h2');
      });
      await shot('prescriptions-form-options', 'doctor', '/prescriptions', prescriptions, async (page) => {
        await page.click('button.new');
        await page.locator('app-prescription-form app-patient-picker input').fill('awa');
        const offered = page.waitForResponse((r) => r.url().startsWith(`${API_BASE}/consultations/?`));
        await page.locator('mat-option', { hasText: 'Awa Diop' }).first().click();
        await offered;
        await page.click('app-prescription-form .consultation mat-select');
        await page.waitForSelector('.cdk-overlay-pane mat-option');
      });
      await shot('prescriptions-form-draft', 'doctor', '/prescriptions?status=draft&search=awa', prescriptions, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-prescription-form button.finalize');
      });
      await shot('prescriptions-form-cancelled', 'doctor', '/prescriptions?status=cancelled', prescriptions, async (page) => {
        await page.locator('button.open').first().click();
        await page.waitForSelector('app-prescription-form app-locked-banner');
      });
      await shot('prescriptions-finalize-question', 'doctor', '/prescriptions?status=draft&search=awa', prescriptions, async (page) => {
        await page.locator('button.open').first().click();
        await page.click('app-prescription-form button.finalize');
        await page.waitForSelector('app-confirm-dialog');
      });
    }

    // The documents as printed: a draft, and a finalized prescription long enough for two pages.
    const token = (await controls.signIn('doctor')).access;
    const api = servers.api(token, lang);
    const drafts = await api.json<{ results: { id: number; patient: number; consultation: number; doctor: number; items: unknown[] }[] }>(
      'GET',
      '/prescriptions/?status=draft&search=awa',
    );
    const draft = drafts.results[0]!;
    const long = await api.json<{ id: number }>('POST', '/prescriptions/', {
      patient: draft.patient,
      consultation: draft.consultation,
      doctor: draft.doctor,
      notes: 'Revoir dans un mois avec le bilan biologique ; apporter toutes les boîtes de médicaments.',
      items: Array.from({ length: 24 }, (_, index) => ({
        medication_name: `Médicament ${index + 1}, comprimé pelliculé sécable à libération prolongée, boîte de 30`,
        dosage: '1 comprimé',
        frequency: '2 fois par jour, matin et soir, au milieu du repas',
        duration: '30 jours',
        quantity: index % 3 === 0 ? 1.5 : 2,
        instructions: index % 2 === 0 ? 'Ne pas écraser ni croquer ; avaler avec un grand verre d’eau, en position assise, à distance de tout pansement gastrique.' : '',
      })),
    });
    await api.json('PATCH', `/prescriptions/${long.id}/`, { status: 'validated' });
    for (const [name, id] of [
      ['draft', draft.id],
      ['finalized', long.id],
    ] as const) {
      shots.pdf(await api.bytes(`/prescriptions/${id}/pdf/`), `${lang}-prescription-${name}`, 80);
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
