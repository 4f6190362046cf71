/**
 * An order carried through its workflow on its page: the technician's steps,
 * results and PDFs, the prescriber's validation, the buttons each role gets,
 * questions answered no, the server's refusals, typed values that outlive an
 * answer and reach Complete, corrections with their rules and history, an
 * answer about an order the page has left, and double presses sent once.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { changesLogged } from '../support/api-calls';
import { API_BASE, closing } from '../support/client';
import { eventually, holdAnswers, keepBodies, noticeShown, pause, pressTwice, shownValue, unreadNotices } from '../support/page';
import { api } from '../support/session';
import { standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { answer, errorLines, refusalsLand } from './clinical-helpers';
import { type ApiOrder, CORRECTION, DETAIL, freshOrder, goToOrder, itemCard, labChanges, openOrder, pdfFile, stepButtons, testsByCode } from './laboratory-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const TEXT = {
  collected: { fr: 'Prélèvement enregistré.', en: 'Sample collection recorded.' },
  started: { fr: 'Analyse démarrée.', en: 'Analysis started.' },
  saved: { fr: 'Résultats enregistrés.', en: 'Results saved.' },
  attached: { fr: 'Document joint.', en: 'Document attached.' },
  completed: { fr: 'Demande terminée : le médecin a été prévenu.', en: 'Order completed: the doctor has been notified.' },
  validated: { fr: 'Résultats validés ; facture brouillon créée.', en: 'Results validated; draft invoice created.' },
  cancelled: { fr: 'Demande annulée.', en: 'Order cancelled.' },
  corrected: { fr: 'Résultat corrigé.', en: 'Result corrected.' },
  abnormal: { fr: 'Hors norme', en: 'Out of range' },
  pending: { fr: 'Résultat en attente', en: 'Result pending' },
  notFound: { fr: 'Demande introuvable ou inaccessible.', en: 'Lab order not found or not accessible.' },
  missing: {
    fr: 'Saisissez un résultat pour chaque examen avant de terminer la demande',
    en: 'Enter a result for every test before completing the order',
  },
} as const;

const header = (page: Page) => page.locator(`${DETAIL} .order-header`);
const entry = (page: Page, test: string, field: 'value' | 'comment') => itemCard(page, test).locator(`.entry .${field} input`);

async function press(page: Page, button: string): Promise<void> {
  await page.locator(`${DETAIL} .step-actions button.${button}`).click();
}

/** The status chip's text once it reads `status`. */
async function statusIs(page: Page, status: string): Promise<void> {
  await header(page).locator('app-status-chip', { hasText: status }).waitFor();
}

describe('the workflow', () => {
  it('technician then prescriber, in French: steps, results, PDFs, typed values kept and saved by Complete, validation', async () => {
    const order = await freshOrder(['GLY', 'K', 'CRP'], [], 'Patiente <b>à jeun</b> & sous traitement');
    const [gly, k, crp] = order.items;
    await closing(openOrder(browser, 'labtech', order.id, { lang: 'fr' }), async (client) => {
      const page = client.page;
      assert.equal((await page.locator(`${DETAIL} h1`).textContent())?.trim(), order.number);
      // Markup in the note is shown as text.
      assert.equal((await page.locator(`${DETAIL} .clinical-note`).textContent())?.trim(), 'Patiente <b>à jeun</b> & sous traitement');
      assert.equal(await page.locator(`${DETAIL} .clinical-note b`).count(), 0);
      assert.deepEqual(await stepButtons(page), ['collect']);
      assert.equal(await itemCard(page, 'Kaliémie').locator('.reference').textContent(), 'Valeurs de référence : 3,5 – 5 mmol/L');
      assert.equal((await itemCard(page, 'Kaliémie').locator('.pending-result').textContent())?.trim(), TEXT.pending.fr);

      await press(page, 'collect');
      await noticeShown(page, TEXT.collected.fr);
      await statusIs(page, 'Prélevé');
      await page.locator(`${DETAIL} .collected-at`).waitFor();
      assert.deepEqual(await stepButtons(page), ['start']);
      await press(page, 'start');
      await noticeShown(page, TEXT.started.fr);
      assert.deepEqual(await stepButtons(page), ['save-results', 'complete']);

      // Every field blank: nothing sent, nothing said.
      const before = labChanges(client).length;
      await press(page, 'save-results');
      await pause(300);
      assert.equal(labChanges(client).length, before);
      assert.equal(await unreadNotices(page), 0);

      // A decimal comma out of range, a comment alone; trimmed.
      await entry(page, 'Glycémie', 'value').fill(' 1,45 ');
      await entry(page, 'Kaliémie', 'comment').fill(' hémolysé ');
      await press(page, 'save-results');
      await noticeShown(page, TEXT.saved.fr);
      const results = client.requests.filter((request) => request.url().endsWith('/results/')).at(-1)!;
      assert.deepEqual(results.postDataJSON(), {
        results: [
          { item: gly!.id, value: '1,45', comment: '' },
          { item: k!.id, value: '', comment: 'hémolysé' },
        ],
      });
      // While entering, an abnormal saved result shows its mark above the fields, not its value.
      await itemCard(page, 'Glycémie').locator('.result-line app-abnormal-mark').waitFor();
      assert.equal(await itemCard(page, 'Glycémie').locator('.result-value').count(), 0);
      assert.equal(await itemCard(page, 'Glycémie').getAttribute('class').then((names) => names?.includes('abnormal')), true);
      await header(page).locator('app-abnormal-mark').waitFor();

      // A value typed in one item survives a PDF attached to another (the same file twice: two uploads).
      await entry(page, 'Kaliémie', 'value').fill('4.2');
      await keepBodies(page, /\/attachment\/$/);
      const chooser = itemCard(page, 'Protéine C').locator('input[type="file"]');
      const name = '<img src=x onerror=alert(1)> bilan.pdf';
      await chooser.setInputFiles(pdfFile(name));
      await noticeShown(page, TEXT.attached.fr);
      await chooser.setInputFiles(pdfFile(name));
      await noticeShown(page, TEXT.attached.fr);
      const uploadsSent = () => client.requests.filter((request) => request.url().endsWith(`/items/${crp!.id}/attachment/`) && request.method() === 'POST');
      await eventually(() => uploadsSent().length >= 2, 'the second upload');
      const uploads = uploadsSent();
      assert.equal(uploads.length, 2);
      const upload = uploads[0]!;
      assert.match(upload.headers()['content-type'] ?? '', /^multipart\/form-data; boundary=/);
      assert.match(upload.postData() ?? '', /name="file"; filename=/);
      // The file's name as text, not markup.
      assert.equal((await itemCard(page, 'Protéine C').locator('button.attachment').textContent())?.replace('attach_file', '').trim(), name);
      assert.equal(await itemCard(page, 'Protéine C').locator('button.attachment img').count(), 0);
      assert.equal(await entry(page, 'Kaliémie', 'value').inputValue(), '4.2');
      assert.equal(await entry(page, 'Kaliémie', 'comment').inputValue(), 'hémolysé');

      // Complete, answered no: nothing sent.
      const beforeNo = labChanges(client).length;
      await press(page, 'complete');
      await answer(page, false);
      assert.equal(labChanges(client).length, beforeNo);

      // Complete, answered yes: the typed values are saved first, then the order completes.
      await entry(page, 'Protéine C', 'value').fill('3');
      await press(page, 'complete');
      await answer(page, true);
      await noticeShown(page, TEXT.completed.fr);
      await statusIs(page, 'Terminé');
      assert.deepEqual(labChanges(client).slice(-2), [`POST /laboratory/orders/${order.id}/results/`, `POST /laboratory/orders/${order.id}/complete/`]);
      assert.deepEqual(client.requests.filter((request) => request.url().endsWith('/results/')).at(-1)!.postDataJSON(), {
        results: [
          { item: gly!.id, value: '1,45', comment: '' },
          { item: k!.id, value: '4.2', comment: 'hémolysé' },
          { item: crp!.id, value: '3', comment: '' },
        ],
      });
      assert.deepEqual(await stepButtons(page), []);
      assert.equal((await itemCard(page, 'Kaliémie').locator('.result-value').textContent())?.trim(), '4.2 mmol/L');
      assert.equal((await itemCard(page, 'Kaliémie').locator('.result-comment').textContent())?.trim(), 'hémolysé');
      assert.match((await itemCard(page, 'Kaliémie').locator('.entered-by').textContent()) ?? '', /^\s*Saisi par .+ — /);
    });

    // The prescriber validates: the invoice's number shows, then the report.
    const doctor = await openOrder(browser, 'doctor', order.id, { lang: 'fr' });
    try {
      const page = doctor.page;
      assert.deepEqual(await stepButtons(page), ['validate']);
      await press(page, 'validate');
      await answer(page, true);
      await noticeShown(page, TEXT.validated.fr);
      await statusIs(page, 'Validé');
      const validated = await api<ApiOrder>('doctor', 'GET', `/laboratory/orders/${order.id}/`);
      assert.ok(validated.invoice_number);
      assert.equal((await page.locator(`${DETAIL} .invoice-number`).textContent())?.trim(), validated.invoice_number);
      assert.match((await page.locator(`${DETAIL} .validated-at`).textContent()) ?? '', / — \S/);
      assert.deepEqual(await stepButtons(page), ['report']);
      assert.deepEqual(labChanges(doctor), [`POST /laboratory/orders/${order.id}/validate/`]);
      assert.deepEqual(doctor.requests.filter((request) => request.url().endsWith('/validate/'))[0]!.postDataJSON(), {});
    } finally {
      await doctor.close();
    }
  });

  it('gives each role its buttons, asks before cancelling and shows the server’s refusals', async () => {
    const requested = await freshOrder(['HB']);
    const completed = await freshOrder(['HB'], ['collect', 'start', 'complete']);
    const inProgress = await freshOrder(['HB', 'NA'], ['collect', 'start']);
    const cases: { username: string; roles?: string[]; id: number; buttons: string[] }[] = [
      { username: 'admin', roles: ['lab_technician', 'clinic_admin'], id: requested.id, buttons: ['collect', 'cancel-order'] },
      { username: 'doctor2', id: requested.id, buttons: [] },
      { username: 'doctor2', id: completed.id, buttons: [] },
      { username: 'admin', id: completed.id, buttons: [] },
      { username: 'labtech', id: completed.id, buttons: [] },
    ];
    for (const { username, roles, id, buttons } of cases) {
      await closing(openOrder(browser, username, id, { lang: 'en', roles }), async (client) => {
        assert.deepEqual(await stepButtons(client.page), buttons, `${username} ${roles ?? ''} on ${id}`);
      });
    }

    await closing(openOrder(browser, 'admin', requested.id, { lang: 'en' }), async (client) => {
      const page = client.page;
      assert.deepEqual(await stepButtons(page), ['cancel-order']);
      await press(page, 'cancel-order');
      await answer(page, false);
      assert.deepEqual(labChanges(client), []);
      await press(page, 'cancel-order');
      await answer(page, true);
      await noticeShown(page, TEXT.cancelled.en);
      await statusIs(page, 'Cancelled');
      assert.deepEqual(await stepButtons(page), []);
    });

    const tech = await openOrder(browser, 'labtech', inProgress.id, { lang: 'en' });
    try {
      const page = tech.page;
      // Complete while an item has no value: refused in the request's language; the drafts stay.
      await entry(page, 'Hémoglobine', 'value').fill('13');
      await api('labtech', 'POST', `/laboratory/orders/${inProgress.id}/results/`, { results: [{ item: inProgress.items[0]!.id, value: '', comment: 'x' }] });
      await page.route(`${API_BASE}/laboratory/orders/${inProgress.id}/results/`, (route) =>
        route.fulfill({ status: 400, json: { code: 'refused', field: null, message: 'Refused by the lab' } }),
      );
      await press(page, 'complete');
      await answer(page, true);
      await page.locator(`${DETAIL} .action-error`, { hasText: 'Refused by the lab' }).waitFor();
      assert.equal(tech.requests.filter((request) => request.url().endsWith('/complete/')).length, 0, 'a failed save completes nothing');
      assert.equal(await entry(page, 'Hémoglobine', 'value').inputValue(), '13');
      await page.unroute(`${API_BASE}/laboratory/orders/${inProgress.id}/results/`);
      await entry(page, 'Hémoglobine', 'value').fill('');
      await press(page, 'complete');
      await answer(page, true);
      await page.locator(`${DETAIL} .action-error`, { hasText: TEXT.missing.en }).waitFor();
      assert.equal(tech.requests.filter((request) => request.url().endsWith('/complete/')).length, 1);

      // Another technician took the step meanwhile: the server's reason shows, the order on screen stays as it was.
      const other = await freshOrder(['HB']);
      await goToOrder(page, other.id);
      await page.locator(`${DETAIL} h1`, { hasText: other.number }).waitFor();
      await api('labtech', 'POST', `/laboratory/orders/${other.id}/collect/`, {});
      await press(page, 'collect');
      await page.locator(`${DETAIL} .action-error`, { hasText: 'This step is not possible on an order whose status is “Sample collected”.' }).waitFor();
      await statusIs(page, 'Requested');
    } finally {
      await tech.close();
    }
  });

  it('corrects a validated result as typed, with its rules, refusals and history', async () => {
    const order = await freshOrder(['K', 'NA'], ['collect', 'start', 'complete', 'validate']);
    await closing(openOrder(browser, 'labtech', order.id, { lang: 'en' }), async (client) => {
      const page = client.page;
      assert.deepEqual(await stepButtons(page), []);
      const dialog = page.locator(CORRECTION);
      await itemCard(page, 'Kaliémie').locator('button.correct').click();
      await dialog.waitFor();
      assert.match((await dialog.locator('h2').textContent()) ?? '', /Correct result — Kaliémie/);
      assert.equal(await shownValue(dialog.locator('.value input')), '1');
      assert.equal(await dialog.locator('.comment input').inputValue(), '', 'the old comment is not carried over');

      await dialog.locator('.value input').fill('');
      await dialog.locator(SUBMIT_BUTTON).click();
      await dialog.locator('mat-error', { hasText: 'A reason is required' }).waitFor();
      assert.deepEqual(await errorLines(dialog), ['Value is required', 'A reason is required']);
      // A value past 100 characters is kept as typed and refused under the field.
      await dialog.locator('.value input').fill('9'.repeat(101));
      await dialog.locator('.value mat-error', { hasText: '100 characters maximum' }).waitFor();
      assert.equal((await dialog.locator('.value input').inputValue()).length, 101);
      await dialog.locator('.value input').fill('9'.repeat(100));
      await dialog.locator('.reason textarea').fill('   ');
      await dialog.locator('.reason mat-error').waitFor({ state: 'detached' });
      assert.deepEqual(await errorLines(dialog), [], 'spaces are a reason for the form');

      // The server refuses a blank reason under the reason.
      await dialog.locator('.value input').fill('4.1');
      await dialog.locator(SUBMIT_BUTTON).click();
      await dialog.locator('.reason mat-error', { hasText: 'This field is required.' }).waitFor();

      await dialog.locator('.reason textarea').fill('Recalibrage');
      await refusalsLand(page, dialog, { url: `${API_BASE}/laboratory/orders/${order.id}/items/*/correct/`, method: 'POST' }, {
        under: { value: '.value', comment: '.comment', reason: '.reason' },
        inAlert: ['item'],
      });

      await dialog.locator('.value input').fill(' 5.8');
      await dialog.locator('.reason textarea').fill('Chiffres inversés');
      await dialog.locator(SUBMIT_BUTTON).click();
      await noticeShown(page, TEXT.corrected.en);
      await dialog.waitFor({ state: 'detached' });
      const sent = client.requests.filter((request) => request.url().endsWith('/correct/')).at(-1)!;
      assert.deepEqual(sent.postDataJSON(), { value: ' 5.8', comment: '', reason: 'Chiffres inversés' });
      const card = itemCard(page, 'Kaliémie');
      await card.locator('.result-value', { hasText: '5.8 mmol/L' }).waitFor();
      await card.locator('app-abnormal-mark').waitFor();
      assert.equal((await card.locator('.correction').textContent())?.trim(), 'Corrected result : Chiffres inversés');
      const summary = card.locator('details.history summary');
      assert.equal((await summary.textContent())?.trim(), 'Replaced values (1)');
      assert.equal(await card.locator('details.history li').isVisible(), false, 'closed at first');
      await summary.click();
      assert.match((await card.locator('details.history li').textContent())?.replace(/\s+/g, ' ').trim() ?? '', /^1 mmol\/L — .+, .+ \(replaced on .+\)$/);
    });
  });

  it('drops the answer about an order it has left, and shows a missing order with its reason', async () => {
    const first = await freshOrder(['HB']);
    const second = await freshOrder(['NA'], ['collect']);
    await closing(openOrder(browser, 'labtech', first.id, { lang: 'fr' }), async (client) => {
      const page = client.page;
      let release: () => void = () => undefined;
      const held = new Promise<void>((resolve) => (release = resolve));
      await page.route(`${API_BASE}/laboratory/orders/${first.id}/collect/`, async (route) => {
        await held;
        await route.fulfill({ status: 400, json: { code: 'refused', field: null, message: 'Answer for the first order' } }).catch(() => undefined);
      });
      await press(page, 'collect');
      // Pending while the step runs (its answer is held): the button goes disabled once the page has drawn it.
      await page.locator(`${DETAIL} .step-actions button.collect:disabled`).waitFor({ timeout: 5_000 });
      await goToOrder(page, second.id);
      await page.locator(`${DETAIL} h1`, { hasText: second.number }).waitFor();
      const answered = page.waitForResponse(`${API_BASE}/laboratory/orders/${first.id}/collect/`);
      release();
      // The first order's refusal has come back; the page, now on the second, must say nothing of it.
      await answered;
      await pause(500);
      assert.equal(await page.locator(`${DETAIL} .action-error`).count(), 0);
      assert.equal((await page.locator(`${DETAIL} h1`).textContent())?.trim(), second.number);
      assert.deepEqual(await stepButtons(page), ['start']);
      assert.equal(await page.locator(`${DETAIL} .step-actions button.start`).isDisabled(), false, 'the new order is not pending');

      await goToOrder(page, 999999);
      await page.locator(`${DETAIL} .not-found`, { hasText: TEXT.notFound.fr }).waitFor();
      // Nothing but the back link and the alert.
      assert.deepEqual(
        await page
          .locator(`${DETAIL} > *`)
          .evaluateAll((nodes) => nodes.map((node) => ['back-link', 'not-found'].find((name) => node.classList.contains(name)) ?? node.tagName)),
        ['back-link', 'not-found'],
      );
      await page.locator(`${DETAIL} a.back-link[href="/laboratory"]`).waitFor();
    });
  });
});

describe('one press, one request', () => {
  it('a step pressed twice at once is sent once: busy until its answer, and no refusal under the notice (fr)', async () => {
    const order = await freshOrder(['HB']);
    await closing(openOrder(browser, 'labtech', order.id, { lang: 'fr' }), async (client) => {
      const page = client.page;
      const release = await holdAnswers(page, `${API_BASE}/laboratory/orders/${order.id}/collect/`);
      await standIn.clearRequests();
      const sent = page.waitForRequest(`${API_BASE}/laboratory/orders/${order.id}/collect/`);
      await pressTwice(page.locator(`${DETAIL} .step-actions button.collect`));
      await page.locator(`${DETAIL} .step-actions button.collect[aria-busy="true"]:disabled`).waitFor();
      // The button turns busy as the request leaves; the test hears of the request a moment later.
      await sent;
      assert.deepEqual(labChanges(client), [`POST /laboratory/orders/${order.id}/collect/`]);
      release();
      await noticeShown(page, TEXT.collected.fr);
      await statusIs(page, 'Prélevé');
      assert.deepEqual(await changesLogged(), [`POST /api/v1/laboratory/orders/${order.id}/collect/ 200`]);
      assert.equal(await page.locator(`${DETAIL} .action-error`).count(), 0);
    });
  });

  it('a step with a question asks once for two presses, and its yes pressed twice sends once (en)', async () => {
    const order = await freshOrder(['HB'], ['collect', 'start', 'complete']);
    await closing(openOrder(browser, 'doctor', order.id, { lang: 'en' }), async (client) => {
      const page = client.page;
      await standIn.clearRequests();
      await pressTwice(page.locator(`${DETAIL} .step-actions button.validate`));
      const question = page.locator('app-confirm-dialog');
      await question.waitFor();
      assert.equal(await question.count(), 1);
      await pressTwice(question.locator('button.yes'));
      await noticeShown(page, TEXT.validated.en);
      await statusIs(page, 'Validated');
      assert.deepEqual(labChanges(client), [`POST /laboratory/orders/${order.id}/validate/`]);
      assert.deepEqual(await changesLogged(), [`POST /api/v1/laboratory/orders/${order.id}/validate/ 200`]);
      assert.equal(await page.locator(`${DETAIL} .action-error`).count(), 0);
    });
  });
});

describe('a long order', () => {
  it('draws a card for every test in order, each with its entry once the analysis starts, and saves a result typed in the last', async () => {
    const codes = [...(await testsByCode()).values()].filter((test) => test.is_active).map((test) => test.code);
    const order = await freshOrder(codes, ['collect']);
    await closing(openOrder(browser, 'labtech', order.id, { lang: 'fr' }), async (client) => {
      const page = client.page;
      const names = order.items.map((item) => item.test_name);
      const drawn = () => page.locator(`${DETAIL} article.item .test-name`).allTextContents();
      await page.locator(`${DETAIL} article.item`).nth(names.length - 1).waitFor();
      assert.deepEqual(await drawn(), names);

      await press(page, 'start');
      await noticeShown(page, TEXT.started.fr);
      const last = page.locator(`${DETAIL} article.item`).nth(names.length - 1);
      await last.locator('.entry .value input').fill('4.2');
      assert.deepEqual(await drawn(), names);
      assert.equal(await page.locator(`${DETAIL} article.item .entry`).count(), names.length);

      await press(page, 'save-results');
      await noticeShown(page, TEXT.saved.fr);
      const sent = client.requests.find((request) => request.url().endsWith(`/laboratory/orders/${order.id}/results/`))!;
      assert.deepEqual(sent.postDataJSON(), { results: [{ item: order.items.at(-1)!.id, value: '4.2', comment: '' }] });
    });
  });
});
