/**
 * The scan dialog with the real code reader and Chromium's fake camera: the
 * codes of a medication box read from camera frames, the camera stopped
 * however the dialog closes, the first code the only answer, a hand-held
 * reader's keystrokes, a refused or missing camera, and the reader's script
 * fetched only when a camera first starts, the same file whether the worker
 * or the page reads.
 */
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { type CameraCode, cameraShowing, code128, ean13, ean8, gs1_128, gs1DataMatrix, upcA, upright } from '../support/camera-codes';
import { type CameraRequest, cameraAsked, cameraRequests, liveTracks, liveTracksOnceSettled, releaseCamera, settledCameraRequests, videoFramesRead } from '../support/camera-watch';
import { type Client, type ClientOptions, closing, launchBrowser, networkQuiet, openClient } from '../support/client';
import { eventually } from '../support/page';

type Lang = 'fr' | 'en';

const DIALOG = 'app-barcode-scan-dialog';
const STATUS = `${DIALOG} .status`;
const MANUAL = `${DIALOG} input`;

const TEXTS = {
  fr: {
    starting: 'Ouverture de la caméra…',
    scanning: 'Placez le code-barres ou le carré DataMatrix de la boîte dans le cadre.',
    denied: 'Accès à la caméra refusé : autorisez-le dans les réglages, ou saisissez le code.',
    unavailable: 'Aucune caméra disponible : saisissez le code ou utilisez une douchette.',
    confirm: 'Valider',
  },
  en: {
    starting: 'Opening the camera…',
    scanning: "Place the box's barcode or DataMatrix square inside the frame.",
    denied: 'Camera access denied: allow it in the settings, or enter the code.',
    unavailable: 'No camera available: enter the code or use a barcode scanner.',
    confirm: 'Confirm',
  },
} as const;

// The dialog asks for the rear camera where there is one, and never for sound.
const CAMERA_CONSTRAINTS = { video: { facingMode: { ideal: 'environment' } }, audio: false };

const BOX = { gtin: '03400936403116', batch: 'LOT42A' };
const CODES: { name: string; code: CameraCode }[] = [
  { name: 'EAN-13', code: ean13('3400936403116') },
  { name: 'GS1-128 with the batch last', code: gs1_128({ ...BOX, expiry: '270630' }) },
  { name: 'GS1 Data Matrix with an expiry on day 00', code: gs1DataMatrix({ ...BOX, expiry: '270600' }) },
  { name: 'EAN-8', code: ean8('96385074') },
  { name: 'UPC-A', code: upcA('036000291452') },
  { name: 'Code 128 of a ticket', code: code128('TK-2026-0042') },
  { name: 'EAN-13 standing upright', code: upright(ean13('3400936403116')) },
];
const TYPED = '3400936403116';

// Every frame the camera shows holds the code, so the reader answers from the
// first picture it takes, or the next when the first came before the camera's
// picture did. Counted in pictures, not milliseconds: a busy machine reads each
// one slower, not more of them (the pharmacy benchmark gives the times). A
// reader that misses the code's frames takes picture after picture.
const PICTURES_AT_ONCE = 2;

let blankCamera: string;
let blankBrowser: Browser;
let deniedBrowser: Browser;
let plainBrowser: Browser;
before(async () => {
  blankCamera = await cameraShowing();
  [blankBrowser, deniedBrowser, plainBrowser] = await Promise.all([
    launchBrowser({ camera: blankCamera }),
    launchBrowser({ camera: blankCamera, cameraAccess: 'denied' }),
    launchBrowser(),
  ]);
});
after(() => Promise.all([blankBrowser, deniedBrowser, plainBrowser].map((browser) => browser?.close())));

interface ScanClient extends Client {
  /** The scripts the page fetched, in order, with their text. */
  scripts: { url: string; body: Promise<string> }[];
}

// Only the reader's own library names the formats as text.
const READER_MARK = '"DATA_MATRIX"';

/** The harness build on its sign-in page, its camera watched. */
async function openHarness(browser: Browser, options: ClientOptions & { lang?: Lang; viewport?: { width: number; height: number } } = {}): Promise<ScanClient> {
  const { lang = 'fr', viewport, ...clientOptions } = options;
  const client = await openClient(browser, {
    cameraWatch: {},
    ...clientOptions,
    build: 'harness',
    storage: { clinic_language: lang },
  });
  const scripts: ScanClient['scripts'] = [];
  client.page.on('response', (response) => {
    if (response.request().resourceType() !== 'script') return;
    scripts.push({ url: response.url(), body: response.text().catch(() => '') });
  });
  if (viewport) await client.page.setViewportSize(viewport);
  await client.open('/login');
  return Object.assign(client, { scripts });
}

/**
 * Opens the scan dialog as a page does, without waiting for its answer: the
 * page keeps every answer with the time it came. Returns once the dialog has
 * drawn its content, or has already answered: a camera showing a code can
 * close it within a few hundred milliseconds, before a test process on a busy
 * machine first looks for it.
 */
async function startScan(page: Page): Promise<number> {
  const openedAt = await page.evaluate(() => {
    const scope = window as unknown as {
      korvelHarness: { scan(): Promise<string | undefined> };
      scanAnswers: { code: string | undefined; at: number }[];
    };
    scope.scanAnswers ??= [];
    void scope.korvelHarness.scan().then((code) => scope.scanAnswers.push({ code, at: performance.now() }));
    return performance.now();
  });
  await page.waitForFunction(
    (status) => document.querySelector(status) !== null || (window as unknown as { scanAnswers: unknown[] }).scanAnswers.length > 0,
    STATUS,
  );
  return openedAt;
}

/** The addresses of the scripts, from the `from`th on, that hold the code reader. */
async function readerScripts(client: ScanClient, from = 0): Promise<string[]> {
  const scripts = client.scripts.slice(from);
  const bodies = await Promise.all(scripts.map((script) => script.body));
  return scripts.filter((_script, index) => bodies[index].includes(READER_MARK)).map((script) => script.url);
}

/**
 * The addresses of the scripts, from the `from`th on, that hold the code
 * reader, once the page has fetched one and then made no request for a
 * moment, so that a second fetch of it would be in too.
 */
async function readerFetched(client: ScanClient, from: number): Promise<string[]> {
  await eventually(async () => (await readerScripts(client, from)).length > 0, 'the reader fetched into the page', 20_000);
  await networkQuiet(client.page);
  return readerScripts(client, from);
}

function answers(page: Page): Promise<{ code: string | undefined; at: number }[]> {
  return page.evaluate(() => (window as unknown as { scanAnswers?: { code: string | undefined; at: number }[] }).scanAnswers ?? []);
}

async function firstAnswer(page: Page): Promise<{ code: string | undefined; at: number }> {
  await page.waitForFunction(() => ((window as unknown as { scanAnswers?: unknown[] }).scanAnswers ?? []).length > 0);
  await page.waitForSelector(DIALOG, { state: 'detached' });
  return (await answers(page))[0];
}

async function statusText(page: Page): Promise<string> {
  return ((await page.textContent(STATUS)) ?? '').replace('no_photography', '').trim();
}

async function waitForStatus(page: Page, text: string): Promise<void> {
  await page.waitForFunction(
    ({ selector, text }) => document.querySelector(selector)?.textContent?.includes(text) ?? false,
    { selector: STATUS, text },
  );
}

function summary(requests: CameraRequest[]): { constraints: unknown; error: string | null; tracks: { kind: string; state: string }[] }[] {
  return requests.map(({ constraints, error, tracks }) => ({ constraints, error, tracks }));
}

describe('reading a code from the camera', () => {
  for (const { name, code } of CODES) {
    it(`${name}: answers the reader's exact text at once and leaves the camera off`, async (t) => {
      await closing(openHarness(blankBrowser, { camera: await cameraShowing(code) }), async (client) => {
        const openedAt = await startScan(client.page);
        const answer = await firstAnswer(client.page);
        assert.equal(answer.code, code.read);

        const requests = await cameraRequests(client.page);
        assert.deepEqual(summary(requests), [
          { constraints: CAMERA_CONSTRAINTS, error: null, tracks: [{ kind: 'video', state: 'ended' }] },
        ]);
        const pictures = (await videoFramesRead(client.page)).filter((at) => at <= answer.at).length;
        const decodeMs = answer.at - requests[0].streamAt!;
        t.diagnostic(`${name}: ${pictures} pictures and ${Math.round(decodeMs)} ms from the camera's stream to the answer, ${Math.round(answer.at - openedAt)} ms from opening`);
        assert.ok(pictures >= 1 && pictures <= PICTURES_AT_ONCE, `${pictures} pictures taken before the answer`);

        // Later frames still show the code: nothing more comes of them.
        await client.page.waitForTimeout(800);
        assert.equal((await answers(client.page)).length, 1);
        assert.equal(await client.page.locator(DIALOG).count(), 0);
      });
    });
  }
});

describe("when the reader's worker cannot start", () => {
  // A web view whose policy refuses the worker's script: the page reads the
  // pictures itself, in slices, with the same readers. The upright code is
  // only found in the turned frame, the Data Matrix by the other reader.
  const REFUSED: { name: string; code: CameraCode }[] = [CODES[6], CODES[2]];
  for (const { name, code } of REFUSED) {
    it(`${name}: the page reads the camera's pictures itself, with the same answer`, async () => {
      await closing(openHarness(blankBrowser, { camera: await cameraShowing(code) }), async (client) => {
        const refused: string[] = [];
        await client.page.route(/\/worker-[^/]+\.js$/, (route) => {
          refused.push(route.request().url());
          return route.abort('blockedbyclient');
        });
        const atStart = client.scripts.length;
        await startScan(client.page);
        assert.equal((await firstAnswer(client.page)).code, code.read);
        assert.equal(refused.length, 1, "the worker's script was not asked for");
        assert.equal((await readerFetched(client, atStart)).length, 1, 'the reader was fetched into the page more than once');
        assert.equal(await liveTracks(client.page), 0);
      });
    });
  }

  it('on a frame without a code, picture after picture is read, and a typed code still answers', async () => {
    await closing(openHarness(blankBrowser), async (client) => {
      await client.page.route(/\/worker-[^/]+\.js$/, (route) => route.abort('blockedbyclient'));
      await startScan(client.page);
      await waitForStatus(client.page, TEXTS.fr.scanning);
      // Each reading ends and the next picture follows half a second later.
      await client.page.waitForFunction(() => (window as unknown as { __korvelVideoFramesRead: number[] }).__korvelVideoFramesRead.length >= 3, undefined, {
        timeout: 20_000,
      });
      assert.deepEqual(await answers(client.page), []);
      await client.page.keyboard.type(TYPED);
      await client.page.keyboard.press('Enter');
      assert.equal((await firstAnswer(client.page)).code, TYPED);
      assert.equal(await liveTracksOnceSettled(client.page), 0);
    });
  });
});

/**
 * Clicks beside the dialog until it goes, as a user would: a click in its
 * first half second closes nothing, taken for the second click of the
 * double click that opened it.
 */
async function clickBesideUntilClosed(page: Page): Promise<void> {
  const dialog = page.locator(DIALOG);
  for (let click = 0; click < 20 && (await dialog.count()) > 0; click++) {
    await page.mouse.click(5, 5);
    await dialog.waitFor({ state: 'detached', timeout: 250 }).catch(() => undefined);
  }
}

describe('closing the dialog', () => {
  const WAYS: { way: string; close: (page: Page) => Promise<void>; answer: string | undefined }[] = [
    { way: 'its close button', close: (page) => page.click(`${DIALOG} .app-dialog-header button`), answer: undefined },
    { way: 'Escape', close: (page) => page.keyboard.press('Escape'), answer: undefined },
    { way: 'a click beside it', close: clickBesideUntilClosed, answer: undefined },
    {
      way: 'a typed code, with blanks around it',
      close: async (page) => {
        await page.fill(MANUAL, `  ${TYPED} `);
        await page.press(MANUAL, 'Enter');
      },
      answer: TYPED,
    },
  ];
  for (const { way, close, answer } of WAYS) {
    it(`by ${way} while scanning: the camera's track ends`, async () => {
      await closing(openHarness(blankBrowser), async (client) => {
        await startScan(client.page);
        await waitForStatus(client.page, TEXTS.fr.scanning);
        assert.equal(await client.page.locator(`${DIALOG} .camera video`).count(), 1);
        assert.equal(await liveTracks(client.page), 1);

        await close(client.page);
        assert.equal((await firstAnswer(client.page)).code, answer);
        assert.deepEqual(summary(await cameraRequests(client.page)), [
          { constraints: CAMERA_CONSTRAINTS, error: null, tracks: [{ kind: 'video', state: 'ended' }] },
        ]);
      });
    });
  }

  // The camera comes after the dialog is gone, held back until then however
  // slowly the test gets to the close: the late start stops it, both when its
  // first frame already holds a code and when it holds none.
  for (const { frame, camera } of [
    { frame: 'a code', camera: () => cameraShowing(CODES[0].code) },
    { frame: 'no code', camera: async () => blankCamera },
  ]) {
    it(`while the camera is still starting, its first frame showing ${frame}: no track stays live, nothing is answered`, async () => {
      const client = await openHarness(blankBrowser, { camera: await camera(), cameraWatch: { held: true } });
      try {
        await startScan(client.page);
        await client.page.waitForFunction(
          () => (window as unknown as { __korvelCameraRequests: unknown[] }).__korvelCameraRequests.length === 1,
        );
        assert.equal(await statusText(client.page), TEXTS.fr.starting);
        await client.page.click(`${DIALOG} .app-dialog-header button`);
        assert.equal((await firstAnswer(client.page)).code, undefined);

        await releaseCamera(client.page);
        const [request] = await settledCameraRequests(client.page);
        assert.equal(request.error, null, 'the camera did start, after the close');
        assert.equal(await liveTracksOnceSettled(client.page), 0);
        await client.page.waitForTimeout(500);
        assert.deepEqual(
          (await answers(client.page)).map((answer) => answer.code),
          [undefined],
        );
      } finally {
        await client.close();
      }
    });
  }
});

describe('two codes', () => {
  it('typed while the camera starts, then read by the camera: the typed one is the only answer', async () => {
    // The camera is held back until the typed code has answered, however
    // long the keys take to arrive: a camera that starts earlier reads its
    // code first, as it should.
    const client = await openHarness(blankBrowser, { camera: await cameraShowing(CODES[2].code), cameraWatch: { held: true } });
    try {
      await startScan(client.page);
      // The camera is asked for once the reader has loaded; a code typed before
      // that closes the dialog before any camera starts, which is not this case.
      await cameraAsked(client.page);
      await client.page.keyboard.type(TYPED);
      await client.page.keyboard.press('Enter');
      assert.equal((await firstAnswer(client.page)).code, TYPED);
      await releaseCamera(client.page);
      await settledCameraRequests(client.page);
      assert.equal(await liveTracksOnceSettled(client.page), 0);
      await client.page.waitForTimeout(500);
      assert.deepEqual(
        (await answers(client.page)).map((answer) => answer.code),
        [TYPED],
      );
    } finally {
      await client.close();
    }
  });

  it('read by the camera, then typed: the camera\'s is the only answer', async () => {
    await closing(openHarness(blankBrowser, { camera: await cameraShowing(CODES[0].code) }), async (client) => {
      await startScan(client.page);
      assert.equal((await firstAnswer(client.page)).code, CODES[0].code.read);
      await client.page.keyboard.type(TYPED);
      await client.page.keyboard.press('Enter');
      await client.page.waitForTimeout(300);
      assert.deepEqual(
        (await answers(client.page)).map((answer) => answer.code),
        [CODES[0].code.read],
      );
      assert.equal(await liveTracks(client.page), 0);
    });
  });
});

describe('a hand-held reader', () => {
  // It types the code and Enter as soon as the dialog is up, with no click
  // first. On a handset the field is left alone: the focus would raise the
  // on-screen keyboard over the camera.
  for (const { device, viewport, focused } of [
    { device: 'desktop', viewport: { width: 1440, height: 900 }, focused: true },
    { device: 'handset', viewport: { width: 390, height: 844 }, focused: false },
  ]) {
    it(`on a ${device}: the field ${focused ? 'has' : 'does not take'} the focus`, async () => {
      await closing(openHarness(blankBrowser, { viewport }), async (client) => {
        await startScan(client.page);
        await client.page.keyboard.type(TYPED);
        await client.page.keyboard.press('Enter');
        if (focused) {
          assert.equal((await firstAnswer(client.page)).code, TYPED);
        } else {
          await client.page.waitForTimeout(300);
          assert.deepEqual(await answers(client.page), []);
          assert.equal(await client.page.inputValue(MANUAL), '');
          assert.equal(await client.page.evaluate((selector) => document.activeElement === document.querySelector(selector), MANUAL), false);
          await client.page.click(`${DIALOG} .app-dialog-header button`);
          assert.equal((await firstAnswer(client.page)).code, undefined);
        }
        assert.equal(await liveTracksOnceSettled(client.page), 0);
      });
    });
  }

  it('its code and Enter, all come while the page is busy, before it draws the field again: the code answers', async () => {
    await closing(openHarness(blankBrowser), async (client) => {
      await startScan(client.page);
      // The page's thread held for a moment: the keys wait, then all run
      // before the page draws the typed field again.
      await client.page.evaluate(() => {
        setTimeout(() => {
          const until = performance.now() + 1000;
          while (performance.now() < until);
        });
      });
      // As a reader sends them: all at once, none waiting for the page.
      const keys = await client.page.context().newCDPSession(client.page);
      const sent: Promise<unknown>[] = [];
      for (const key of [...TYPED, 'Enter']) {
        const enter = key === 'Enter';
        const common = { key, code: enter ? 'Enter' : `Digit${key}`, windowsVirtualKeyCode: enter ? 13 : key.charCodeAt(0) };
        sent.push(keys.send('Input.dispatchKeyEvent', { type: 'keyDown', ...common, text: enter ? '\r' : key }));
        sent.push(keys.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common }));
      }
      await Promise.all(sent);
      assert.equal((await firstAnswer(client.page)).code, TYPED);
      assert.equal(await liveTracksOnceSettled(client.page), 0);
    });
  });
});

describe('without a camera', () => {
  const CASES: { state: 'denied' | 'unavailable'; why: string; browser: () => Browser; options: ClientOptions; error: string | null }[] = [
    { state: 'denied', why: 'camera access refused', browser: () => deniedBrowser, options: {}, error: 'NotAllowedError' },
    { state: 'unavailable', why: 'no camera device', browser: () => plainBrowser, options: {}, error: 'NotFoundError' },
    {
      state: 'unavailable',
      why: 'no media-device interface',
      browser: () => plainBrowser,
      options: { cameraWatch: { withoutMediaDevices: true } },
      error: null,
    },
  ];
  for (const lang of ['fr', 'en'] as const) {
    for (const { state, why, browser, options, error } of CASES) {
      it(`${lang}, ${why}: ${state}, no camera box, the typed code still answers`, async () => {
        await closing(openHarness(browser(), { ...options, lang }), async (client) => {
          await startScan(client.page);
          await waitForStatus(client.page, TEXTS[lang][state]);
          assert.equal(await statusText(client.page), TEXTS[lang][state]);
          assert.equal(await client.page.textContent(`${STATUS} mat-icon`), 'no_photography');
          assert.equal(await client.page.locator(`${DIALOG} .camera`).count(), 0);

          if (options.cameraWatch?.withoutMediaDevices) {
            // Nothing to ask the camera with: the reader is not even fetched.
            assert.deepEqual(await readerScripts(client), []);
          } else {
            assert.deepEqual(summary(await cameraRequests(client.page)), [{ constraints: CAMERA_CONSTRAINTS, error, tracks: [] }]);
          }

          await client.page.fill(MANUAL, TYPED);
          await client.page.getByRole('button', { name: TEXTS[lang].confirm }).click();
          assert.equal((await firstAnswer(client.page)).code, TYPED);
        });
      });
    }
  }
});

describe("the reader's script", () => {
  it('is fetched when a camera first starts, not before, and once', async () => {
    await closing(openHarness(blankBrowser), async (client) => {
      await client.page.waitForLoadState('networkidle');
      const atStart = client.scripts.length;
      assert.ok(atStart > 0, 'the client fetched no script at all');
      assert.deepEqual(await readerScripts(client), [], 'fetched at client start');

      await startScan(client.page);
      await waitForStatus(client.page, TEXTS.fr.scanning);
      assert.equal((await readerFetched(client, atStart)).length, 1, JSON.stringify(client.scripts.slice(atStart).map((script) => script.url)));
      await client.page.keyboard.press('Escape');
      await firstAnswer(client.page);

      const afterFirst = client.scripts.length;
      const picturesBefore = (await videoFramesRead(client.page)).length;
      await startScan(client.page);
      await waitForStatus(client.page, TEXTS.fr.scanning);
      // The reader at work again, two pictures taken, the first read: whatever it fetched is in.
      await client.page.waitForFunction(
        (before) => (window as unknown as { __korvelVideoFramesRead: number[] }).__korvelVideoFramesRead.length >= before + 2,
        picturesBefore,
        { timeout: 20_000 },
      );
      await networkQuiet(client.page);
      assert.deepEqual(
        client.scripts.slice(afterFirst).map((script) => script.url),
        [],
        'the second scan fetched scripts again',
      );
      await client.page.keyboard.press('Escape');
      await client.page.waitForSelector(DIALOG, { state: 'detached' });
      assert.equal(await liveTracks(client.page), 0);
    });
  });

  it('is one file, read by the worker or by the page where the worker cannot start', async () => {
    /** The files holding the reader that a first scan fetched, the worker refused or not. */
    const fetchedByScan = (refuseWorker: boolean) =>
      closing(openHarness(blankBrowser), async (client) => {
        if (refuseWorker) await client.page.route(/\/worker-[^/]+\.js$/, (route) => route.abort('blockedbyclient'));
        const atStart = client.scripts.length;
        await startScan(client.page);
        await waitForStatus(client.page, TEXTS.fr.scanning);
        return readerFetched(client, atStart);
      });
    const byWorker = await fetchedByScan(false);
    assert.equal(byWorker.length, 1, JSON.stringify(byWorker));
    assert.deepEqual(await fetchedByScan(true), byWorker);
  });
});
