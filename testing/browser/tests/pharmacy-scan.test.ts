/**
 * The pharmacy page scanning medication boxes with the real code reader and
 * Chromium's fake camera: finding a medication, receiving a batch with the
 * box's batch and expiry, reading the box from inside a receipt, a code the
 * catalogue lacks offered for creation. Each scan asks the server once and
 * leaves no camera track live; a handset keeps the focus off the typed-code
 * field, a desktop gives it to a hand-held reader.
 */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';

import type { Browser, Locator, Page } from 'playwright-core';

import { type CameraCode, cameraShowing, ean13, gs1_128, gs1DataMatrix } from '../support/camera-codes';
import { cameraAsked, cameraRequests, liveTracks, liveTracksOnceSettled, releaseCamera, settledCameraRequests } from '../support/camera-watch';
import { type Client, closing, launchBrowser } from '../support/client';
import { shownText } from '../support/page';
import { type Lang } from '../support/session';
import { standIn } from '../support/stand-in';
import { RecordDialogHarness, fieldOf } from '../support/harnesses';
import { MEDICATION_LABEL, isPharmacyCall, lastBody, medicationList, medicationNamed, openPharmacy, saveAndRelist } from './pharmacy-helpers';

const SCAN_DIALOG = 'app-barcode-scan-dialog';
const HANDSET = { width: 390, height: 844 };

const TEXT = {
  editTitle: { fr: 'Modifier le médicament', en: 'Edit medication' },
  newTitle: { fr: 'Nouveau médicament', en: 'New medication' },
  batchTitle: { fr: 'Réceptionner un lot — Paracétamol 500 mg', en: 'Receive a batch — Paracétamol 500 mg' },
  batchFilled: { fr: 'Lot et date de péremption lus sur la boîte.', en: 'Batch number and expiry date read from the box.' },
  unknown: { fr: 'Aucun médicament avec le code 6009876543219.', en: 'No medication with code 6009876543219.' },
  create: { fr: 'Créer', en: 'Create' },
  saved: { fr: 'Médicament enregistré avec succès.', en: 'Medication saved.' },
};

const LABEL = MEDICATION_LABEL;

// Paracétamol 500 mg of the demo catalogue, as its box's codes carry it.
const PARACETAMOL_GTIN = '03400930000120';
// No medication of the catalogue has this code.
const UNKNOWN_EAN = '6009876543219';

let blankBrowser: Browser;
before(async () => (blankBrowser = await launchBrowser({ camera: await cameraShowing() })));
after(() => blankBrowser?.close());
beforeEach(() => standIn.reset());

/** The pharmacy with its camera watched, showing `code` when given (else a frame without one). */
async function openScanning(
  lang: Lang,
  code?: CameraCode,
  options: { viewport?: { width: number; height: number }; heldCamera?: boolean; clock?: Date } = {},
): Promise<Client> {
  return openPharmacy(blankBrowser, lang, {
    ...(code ? { camera: await cameraShowing(code) } : {}),
    cameraWatch: options.heldCamera ? { held: true } : {},
    ...(options.viewport ? { viewport: options.viewport } : {}),
    ...(options.clock ? { clock: options.clock } : {}),
  });
}

/** The codes the page asked the server to read, in order. */
function codesSent(client: Client): string[] {
  return client.requests
    .filter((request) => isPharmacyCall(request) && new URL(request.url()).pathname.endsWith('/pharmacy/medications/scan/'))
    .map((request) => new URL(request.url()).searchParams.get('code') ?? '');
}

/**
 * Once the scan dialog is gone: the camera was asked `requests` times and
 * every track it gave has ended; then, after a pause in which the camera's
 * later frames could still answer, the server was asked to read `codes`.
 */
async function scannedOnce(client: Client, codes: string[], requests = codes.length): Promise<void> {
  await client.page.locator(SCAN_DIALOG).waitFor({ state: 'detached' });
  await settledCameraRequests(client.page, requests);
  assert.equal(await liveTracksOnceSettled(client.page), 0);
  await client.page.waitForTimeout(600);
  assert.deepEqual(codesSent(client), codes);
  const asked = await cameraRequests(client.page);
  assert.equal(asked.length, requests);
  assert.deepEqual(
    asked.flatMap((request) => request.tracks),
    asked.map(() => ({ kind: 'video', state: 'ended' })),
  );
  assert.equal(await liveTracks(client.page), 0);
}

function input(dialog: Locator, label: string): Locator {
  return fieldOf(dialog, label).locator('input');
}

/** The focused element's tag, "input in the scan dialog" when it is the typed-code field. */
async function focusedElement(page: Page): Promise<string> {
  return page.evaluate((scanDialog) => {
    const active = document.activeElement;
    return active ? `${active.tagName.toLowerCase()}${active.closest(scanDialog) ? ' in the scan dialog' : ''}` : 'none';
  }, SCAN_DIALOG);
}

describe('finding by camera', () => {
  for (const lang of ['fr', 'en'] as const) {
    it(`an EAN-13 opens the medication it belongs to, its barcode stored with blanks (${lang})`, async () => {
      const amoxicillin = await medicationNamed('Amoxicilline 500 mg');
      const digits = amoxicillin.barcode.replace(/\s/g, '');
      assert.notEqual(digits, amoxicillin.barcode, 'the demo barcode has blanks');
      await closing(openScanning(lang, ean13(digits)), async (client) => {
        const page = client.page;
        await page.click('app-medication-list button.scan-search');
        const dialog = page.locator('app-medication-form');
        await dialog.waitFor();
        await scannedOnce(client, [digits]);
        assert.equal(await shownText(dialog.locator('h2')), TEXT.editTitle[lang]);
        await page.waitForFunction(
          (name) => document.querySelector<HTMLInputElement>('app-medication-form input')?.value === name,
          amoxicillin.name,
        );
        assert.equal(await input(dialog, LABEL.barcode[lang]).inputValue(), amoxicillin.barcode);
        assert.equal(await page.locator('app-stock-batch-form').count(), 0);
      });
    });
  }
});

describe('receiving by camera', () => {
  // Day 00 is the month's last day, a leap day included.
  const CASES: { lang: Lang; name: string; code: CameraCode; batch: string; shown: string; sent: string }[] = [
    {
      lang: 'fr',
      name: 'GS1-128, the batch last',
      code: gs1_128({ gtin: PARACETAMOL_GTIN, expiry: '280200', batch: 'PA2611' }),
      batch: 'PA2611',
      shown: '29/02/2028',
      sent: '2028-02-29',
    },
    {
      lang: 'en',
      name: 'GS1 Data Matrix, the expiry last',
      code: gs1DataMatrix({ gtin: PARACETAMOL_GTIN, batch: 'PA-27/06', expiry: '270600' }),
      batch: 'PA-27/06',
      shown: '6/30/2027',
      sent: '2027-06-30',
    },
  ];
  for (const { lang, name, code, batch, shown, sent } of CASES) {
    it(`${name}: the receipt opens with the box's batch and expiry, received as read (${lang})`, async () => {
      await closing(openScanning(lang, code), async (client) => {
        const page = client.page;
        await page.click('app-medication-list button.scan-receive');
        const dialog = page.locator('app-stock-batch-form');
        await dialog.waitFor();
        await scannedOnce(client, [code.read]);
        assert.equal(await shownText(dialog.locator('h2')), TEXT.batchTitle[lang]);
        assert.equal((await dialog.locator('.scan-message span').textContent())?.trim(), TEXT.batchFilled[lang]);
        assert.equal(await input(dialog, LABEL.batchNumber[lang]).inputValue(), batch);
        assert.equal(await input(dialog, LABEL.expiry[lang]).inputValue(), shown);

        await input(dialog, LABEL.quantity[lang]).fill('2');
        await saveAndRelist(new RecordDialogHarness(page, dialog));
        const body = lastBody(client, 'POST', '/pharmacy/batches/') as Record<string, unknown>;
        assert.deepEqual([body.batch_number, body.expiry_date, body.quantity, body.received_in], [batch, sent, 2, 'pack']);
        assert.equal((await medicationNamed('Paracétamol 500 mg')).current_stock, 1545 + 40);
      });
    });
  }
});

describe('reading the box from a receipt', () => {
  // What was typed first: a code without one of the two keeps it.
  const TYPED = { batch: 'TYPED-01', expiry: { fr: '31/12/2027', en: '12/31/2027' } };
  const CASES: { lang: Lang; name: string; code: CameraCode; batch: string; expiry: { fr: string; en: string } }[] = [
    {
      lang: 'fr',
      name: 'a Data Matrix without an expiry',
      code: gs1DataMatrix({ gtin: PARACETAMOL_GTIN, batch: 'PA2701' }),
      batch: 'PA2701',
      expiry: TYPED.expiry,
    },
    {
      lang: 'en',
      name: 'a GS1-128 without a batch',
      code: gs1_128({ gtin: PARACETAMOL_GTIN, expiry: '290100' }),
      batch: TYPED.batch,
      expiry: { fr: '31/01/2029', en: '1/31/2029' },
    },
  ];
  for (const { lang, name, code, batch, expiry } of CASES) {
    it(`${name} fills what it holds and keeps what was typed (${lang})`, async () => {
      await closing(openScanning(lang, code), async (client) => {
        const page = client.page;
        await medicationList(page).rowOrCard('Paracétamol 500 mg').locator('button.receive').click();
        const dialog = page.locator('app-stock-batch-form');
        await input(dialog, LABEL.batchNumber[lang]).fill(TYPED.batch);
        await input(dialog, LABEL.expiry[lang]).fill(TYPED.expiry[lang]);
        assert.equal(await dialog.locator('.scan-message').count(), 0);

        await dialog.locator('button.read-box').click();
        // The camera's first picture can answer and close the scan dialog
        // before a busy test process first looks for it: the camera having
        // been asked for tells that it was up.
        await cameraAsked(page);
        await scannedOnce(client, [code.read]);
        await dialog.locator('.scan-message').waitFor();
        assert.equal((await dialog.locator('.scan-message span').textContent())?.trim(), TEXT.batchFilled[lang]);
        assert.equal(await input(dialog, LABEL.batchNumber[lang]).inputValue(), batch);
        assert.equal(await input(dialog, LABEL.expiry[lang]).inputValue(), expiry[lang]);
        assert.equal(await dialog.isVisible(), true, 'the receipt stays open');
      });
    });
  }
});

describe('a code the catalogue lacks', () => {
  for (const lang of ['fr', 'en'] as const) {
    it(`is offered for creation; the medication form opens with it, and the list reloads once saved (${lang})`, async () => {
      await closing(openScanning(lang, ean13(UNKNOWN_EAN)), async (client) => {
        const page = client.page;
        await page.click('app-medication-list button.scan-search');
        const bar = page.locator('mat-snack-bar-container');
        await bar.waitFor();
        await scannedOnce(client, [UNKNOWN_EAN]);
        assert.equal((await bar.locator('[matsnackbarlabel]').textContent())?.trim(), TEXT.unknown[lang]);
        assert.equal(await page.locator('app-medication-form, app-stock-batch-form').count(), 0);

        await bar.getByRole('button', { name: TEXT.create[lang] }).click();
        const dialog = page.locator('app-medication-form');
        await dialog.waitFor();
        assert.equal(await shownText(dialog.locator('h2')), TEXT.newTitle[lang]);
        assert.equal(await input(dialog, LABEL.barcode[lang]).inputValue(), UNKNOWN_EAN);

        await input(dialog, LABEL.name[lang]).fill('Acide folique 5 mg');
        await input(dialog, LABEL.unit[lang]).fill('comprimé');
        await saveAndRelist(new RecordDialogHarness(page, dialog));
        await medicationList(page).rowOrCard('Acide folique 5 mg').waitFor();
        assert.equal((await medicationNamed('Acide folique 5 mg')).barcode, UNKNOWN_EAN);
      });
    });
  }

  it('its notice stays 8 s', async () => {
    await closing(openScanning('fr', ean13(UNKNOWN_EAN), { clock: new Date() }), async (client) => {
      const page = client.page;
      // The page notes on its own clock when the bar comes: a busy machine sees it late.
      await page.evaluate(() => {
        const seen: { shownAt?: number } = {};
        (window as unknown as { notice: typeof seen }).notice = seen;
        new MutationObserver(() => {
          if (seen.shownAt === undefined && document.querySelector('mat-snack-bar-container')) seen.shownAt = Date.now();
        }).observe(document.body, { childList: true, subtree: true });
      });
      await page.click('app-medication-list button.scan-search');
      const bar = page.locator('mat-snack-bar-container');
      await bar.waitFor();
      const shownAt = await page.evaluate(() => (window as unknown as { notice: { shownAt: number } }).notice.shownAt);
      // From here the page's time moves only as the test moves it. A moment
      // short of 8 s, the page having drawn what that time brought, the bar
      // is there.
      await page.clock.pauseAt(shownAt + 7_900);
      await page.clock.runFor(50);
      assert.equal(await bar.count(), 1, 'gone before 8 s');
      // Two seconds later it has gone, its way out included.
      await page.clock.runFor(2_000);
      await bar.waitFor({ state: 'detached', timeout: 10_000 });
    });
  });
});

describe('where the focus goes', () => {
  // The camera starts only once the test has typed, so the dialog is looked
  // at before it can read, however slowly the keys arrive.
  const CASES: { device: string; viewport?: { width: number; height: number }; wedge: boolean }[] = [
    { device: 'a desktop: the typed-code field, so a hand-held reader types into it at once', wedge: true },
    { device: 'a handset: nowhere that raises the on-screen keyboard; the camera reads the box', viewport: HANDSET, wedge: false },
  ];
  for (const { device, viewport, wedge } of CASES) {
    it(`on ${device}`, async () => {
      const amoxicillin = await medicationNamed('Amoxicilline 500 mg');
      const digits = amoxicillin.barcode.replace(/\s/g, '');
      await closing(openScanning('fr', ean13(digits), { viewport, heldCamera: true }), async (client) => {
        const page = client.page;
        await page.click('app-medication-list button.scan-search');
        await page.locator(SCAN_DIALOG).waitFor();
        await page.waitForFunction(() => (window as unknown as { __korvelCameraRequests: unknown[] }).__korvelCameraRequests.length === 1);
        if (wedge) {
          assert.equal(await focusedElement(page), 'input in the scan dialog');
          // The reader's keys, the blanks of a label included, and its Enter: no click first.
          await page.keyboard.type(amoxicillin.barcode);
          await page.keyboard.press('Enter');
        } else {
          assert.doesNotMatch(await focusedElement(page), /^(input|textarea)/);
          await page.keyboard.type('123');
          assert.equal(await page.locator(`${SCAN_DIALOG} input`).inputValue(), '');
        }
        await releaseCamera(page);
        const dialog = page.locator('app-medication-form');
        await dialog.waitFor();
        // A typed code is read as typed; the camera, started after it, is stopped unread.
        await scannedOnce(client, [wedge ? amoxicillin.barcode.trim() : digits], 1);
        if (!wedge) assert.doesNotMatch(await focusedElement(page), /^(input|textarea)/);
      });
    });
  }
});
