/**
 * Screenshots of the appointment pages and the visitor log in French and
 * English, on a 1440 x 900 window and a 390 x 844 handset: the lists as the
 * front desk and a doctor see them, a failed load, a check-in under way, the
 * booking, edit and walk-in dialogs (the booking with its rule messages),
 * the assign and scan dialogs; the visitor log with its target panel, its
 * blank-name refusal, the correction dialog and a filtered history; and the
 * appointment slip and check-in ticket PDFs rendered to PNG with pdftoppm.
 * The clinic's clock and the page's are pinned to one morning, so every run
 * shows the same day. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/appointments.ts [output folder]
 *
 * Writes PNG files to the folder given, else
 * testing/browser/screenshots/out/ (git-ignored).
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
      const list = 'app-appointment-list table, app-appointment-list app-record-card, app-appointment-list app-list-empty-state';
      const registry = 'app-visitor-registry .present-item';

      await shot('appointments-list', 'secretary', '/appointments', list);
      await shot('appointments-list-doctor', 'doctor', '/appointments?unassigned=true', list);
      await shot('appointments-list-past', 'secretary', '/appointments?period=past&status=completed', list);
      await shot('appointments-list-failed', 'secretary', '/appointments', 'app-appointment-list', async (page) => {
        await page.route(`${API_BASE}/appointments/?*`, (route) => route.fulfill({ status: 503, json: { code: 'down', message: lang === 'fr' ? 'Base de données indisponible.' : 'Database unavailable.', field: null } }));
        await page.reload();
        await page.waitForSelector('app-appointment-list app-load-failure');
      });
      await shot('appointments-form-new', 'secretary', '/appointments', list, async (page) => {
        await page.click('button.new');
        await page.waitForSelector('app-appointment-form');
        await page.click(`app-appointment-form ${SUBMIT_BUTTON}`);
        // The first faulty field, the patient, takes the focus and opens its panel over the messages.
        await page.waitForTimeout(300);
        await page.click('app-appointment-form h2');
      });
      await shot('appointments-form-department', 'secretary', '/appointments', list, async (page) => {
        await page.click('button.new');
        await page.click('app-appointment-form .department mat-select');
        await page.locator('mat-option', { hasText: 'Cardiologie' }).click();
      });
      await shot('appointments-form-edit', 'secretary', '/appointments', list, async (page) => {
        await page.locator('button.edit').first().click();
        await page.waitForSelector('app-appointment-form app-patient-picker');
      });
      await shot('appointments-form-walk-in', 'secretary', '/appointments', list, async (page) => {
        await page.click('button.walk-in');
        await page.waitForSelector('app-appointment-form .walk-in-hint');
      });
      await shot('appointments-assign', 'secretary', '/appointments?unassigned=true', list, async (page) => {
        await page.locator('button.assign').first().click();
        await page.waitForSelector('app-appointment-assign-dialog mat-select');
      });
      // An arrival whose check-in is under way (its answer held): that button busy, the row's others disabled.
      await shot('appointments-check-in-busy', 'secretary', '/appointments', list, async (page) => {
        await page.route(`${API_BASE}/appointments/*/check-in/`, () => new Promise(() => undefined));
        await page.locator('button.check-in').first().click();
        await page.waitForSelector('button.check-in[aria-busy="true"]');
      });
      await shot('appointments-scan', 'secretary', '/appointments', list, async (page) => {
        await page.click('button.scan');
        await page.waitForSelector('app-barcode-scan-dialog');
      });

      await shot('visitors', 'admin', '/visitors', registry);
      await shot('visitors-targets', 'secretary', '/visitors', registry, async (page) => {
        await page.locator('app-visitor-registry app-visit-form .visited input').fill('a');
        await page.waitForSelector('mat-optgroup');
      });
      await shot('visitors-blank-name', 'secretary', '/visitors', registry, async (page) => {
        await page.locator('app-visit-form .name input').fill('   ');
        await page.click(`app-visit-form ${SUBMIT_BUTTON}`);
        await page.waitForSelector('app-visit-form app-form-alert [role="alert"]');
      });
      await shot('visitors-edit', 'secretary', '/visitors', registry, async (page) => {
        await page.locator('.present-item button.edit').first().click();
        await page.waitForSelector('app-visit-edit-dialog');
      });
      await shot('visitors-history-filtered', 'admin', '/visitors', registry, async (page) => {
        await page.click('.type-filter mat-select');
        await page.locator('mat-option', { hasText: lang === 'fr' ? 'Prestataire' : 'Contractor' }).click();
        await page.locator('.history, app-visitor-registry .history-cards').first().scrollIntoViewIfNeeded();
      });
    }

    // The documents as printed: a slip of an appointment still to come, the ticket of an arrival.
    const token = (await controls.signIn('secretary')).access;
    const api = servers.api(token, lang);
    const page = await api.json<{ results: { id: number; checked_in_at: string | null; queue_number: number | null; status: string }[] }>(
      'GET',
      '/appointments/?page=1&period=upcoming',
    );
    const slipOf = page.results.find((row) => !row.checked_in_at && row.status === 'pending')!;
    const ticketOf = page.results.find((row) => row.checked_in_at && row.queue_number !== null)!;
    for (const [name, path] of [
      ['slip', `/appointments/${slipOf.id}/slip-pdf/`],
      ['ticket', `/appointments/${ticketOf.id}/ticket-pdf/`],
    ] as const) {
      shots.pdf(await api.bytes(path), `${lang}-appointment-${name}`, 110, 'single');
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
