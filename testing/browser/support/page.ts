/** Working the client's shared pieces from a test: notices, kit selects, pickers. */
import type { Locator, Page } from 'playwright-core';

import { LATEST_UNREAD, UNREAD_COUNT, unreadHolding } from './notice-log';

/**
 * The green notice's text: the latest one the page has shown since the test
 * last read one, waiting for it when there is none yet. Read from the page's
 * record of its notices, so one that came and went while the test was busy
 * still counts.
 */
export async function notice(page: Page): Promise<string> {
  const text = await page.waitForFunction(LATEST_UNREAD, undefined, { polling: NOTICE_POLL_MS });
  return String(await text.jsonValue());
}

/** Waits for a green notice with this text that the test has not read yet: the one before it may still be leaving. */
export async function noticeShown(page: Page, text: string): Promise<void> {
  await page.waitForFunction(unreadHolding(text), undefined, { polling: NOTICE_POLL_MS });
}

/** How many green notices the page has shown that the test has not read: none, where nothing should have been said. */
export async function unreadNotices(page: Page): Promise<number> {
  return page.evaluate(UNREAD_COUNT);
}

// How often a wait looks at the record again.
const NOTICE_POLL_MS = 50;

// The options of the kit select that is open; a picker's suggestions, also
// options in an overlay, are not among them.
const OPTIONS = '.mat-mdc-select-panel mat-option';

/** Picks an option of a kit select. */
export async function choose(page: Page, select: string | Locator, option: string): Promise<void> {
  await openSelect(page, typeof select === 'string' ? page.locator(select) : select);
  await page.locator('mat-option', { hasText: option }).first().click();
  await page.locator(OPTIONS).first().waitFor({ state: 'detached' });
}

/**
 * An element's text once the page has filled it in: a dialog just opened is
 * on the page a moment before its bindings are, with its title still empty.
 */
export async function shownText(locator: Locator): Promise<string> {
  await locator.filter({ hasText: /\S/ }).waitFor();
  return (await locator.textContent())?.trim() ?? '';
}

/**
 * A field's value once the page has filled it in. A dialog that a click opens
 * is on the page, its fields empty, until the page's next rendering fills
 * them, which a busy machine or the page's own clock may bring after the
 * click has returned.
 */
export async function shownValue(input: Locator, timeout = 30_000): Promise<string> {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await input.inputValue({ timeout });
    if (value.trim() !== '') return value;
    if (Date.now() > end) throw new Error(`still empty after ${timeout} ms: ${input}`);
    await pause(50);
  }
}

export function pause(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Presses Tab until `target` has the focus, as a keyboard user moves along the page. */
export async function tabTo(page: Page, target: Locator, most = 30): Promise<void> {
  for (let press = 0; press < most; press++) {
    if (await target.evaluate((element) => element === document.activeElement)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`${most} presses of Tab did not reach ${target}`);
}

/** Where an element stands in the window, and the view around it that shows it. */
export interface RestingBox {
  top: number;
  bottom: number;
  left: number;
  right: number;
  /** The nearest view around the element that scrolls, the window where there is none: what shows it. */
  view: { top: number; bottom: number };
}

/** Frames the boxes must keep their places for a user to see them at rest, unless the caller asks for more. */
const REST_FRAMES = 10;

/**
 * Where everything `selector` matches stands once each box has kept its
 * place over several drawn frames, as a user sees a view come to rest:
 * whatever moved them (a dialog growing as it opens, an error line sliding
 * in, a smooth scroll, a jump, lines drawn as they come near) has stopped.
 * Told by the boxes, frame after frame, and by no event, whose firing
 * differs between browsers and their versions. Waits for at least one
 * match; a selector such as `.field:focus-within` waits for the caret too.
 */
export async function atRest(page: Page, selector: string, { frames = REST_FRAMES, timeout = 30_000 } = {}): Promise<RestingBox[]> {
  // Each wait counts afresh: the boxes of an earlier wait may come back for a frame while they pass.
  const key = `${Date.now()}-${Math.random()}`;
  const boxes = await page.waitForFunction(
    ({ selector, frames, key }) => {
      const seen = ((window as { korvelRest?: Record<string, { at: string; still: number }> }).korvelRest ??= {});
      const elements = Array.from(document.querySelectorAll(selector));
      const boxes = elements.map((element) => element.getBoundingClientRect());
      const at = boxes.map((box) => `${box.left} ${box.top} ${box.width} ${box.height}`).join();
      const still = boxes.length > 0 && seen[key]?.at === at ? seen[key].still + 1 : 0;
      seen[key] = { at, still };
      if (still < frames) return null;
      delete seen[key];
      return elements.map((element, index) => {
        let view: Element | null = element.parentElement;
        while (view && view !== document.body && !['auto', 'scroll', 'overlay'].includes(getComputedStyle(view).overflowY)) view = view.parentElement;
        const shown = view && view !== document.body ? view.getBoundingClientRect() : null;
        const top = shown ? shown.top + view!.clientTop : 0;
        const { left, right, top: boxTop, bottom } = boxes[index]!;
        return { top: boxTop, bottom, left, right, view: { top, bottom: top + (shown ? view!.clientHeight : innerHeight) } };
      });
    },
    { selector, frames, key },
    { polling: 'raf', timeout },
  );
  return (await boxes.jsonValue())!;
}

/**
 * Waits until `check` holds, looking again every 50 ms, for what the test
 * process itself records (requests seen, calls logged, bodies read); fails
 * with `message` after `timeout` ms.
 */
export async function eventually(check: () => boolean | Promise<boolean>, message: string, timeout = 10_000): Promise<void> {
  const end = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`still not so after ${timeout} ms: ${message}`);
    await pause(50);
  }
}

/**
 * A picker's suggestions still open take a press meant for what lies under
 * them: a late answer to its search, or the input's focus coming back late on
 * a busy machine, can open them again after a pick. Escape closes them.
 */
async function closeSuggestions(page: Page): Promise<void> {
  if (await page.locator('.mat-mdc-autocomplete-panel.mat-mdc-autocomplete-visible').count()) {
    await page.keyboard.press('Escape');
  }
}

/** Clicks `target`, closing a picker's suggestions first when they took the press. */
export async function clickPastSuggestions(page: Page, target: Locator, tries = 3): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    try {
      await target.click({ timeout: 5_000 });
      return;
    } catch (error) {
      if (attempt >= tries) throw error;
      await closeSuggestions(page);
    }
  }
}

/**
 * Opens a kit select until its options show, past a picker's suggestions
 * still open. A select whose options have not come yet does not open at all
 * (Material's select opens only with options), so a press that came first is
 * made again.
 */
export async function openSelect(page: Page, select: Locator, tries = 6): Promise<void> {
  const option = page.locator(OPTIONS).first();
  for (let attempt = 1; ; attempt++) {
    try {
      await select.click({ timeout: 5_000 });
      await option.waitFor({ timeout: 5_000 });
      return;
    } catch (error) {
      if (attempt >= tries) throw error;
      await closeSuggestions(page);
    }
  }
}

/** The texts of the options an open kit select shows, as a user reads them. */
async function shownOptions(page: Page): Promise<string[]> {
  return (await page.locator(OPTIONS).allTextContents()).map((text) => text.trim().replace(/\s+/g, ' '));
}

/** Closes an open kit select with Escape and waits until its options are gone. */
async function closeSelect(page: Page): Promise<void> {
  await page.keyboard.press('Escape');
  await page.locator(OPTIONS).first().waitFor({ state: 'detached' });
}

/**
 * The texts of a kit select's options, closed again after. It is opened as
 * `openSelect` does, pressed again while its options have not come. Options
 * that an answer still on its way brings are added to the open panel: with
 * `count`, the texts are read once it shows that many.
 */
export async function selectOptions(page: Page, select: Locator, { count }: { count?: number } = {}): Promise<string[]> {
  await openSelect(page, select);
  if (count !== undefined) {
    try {
      await page.locator(OPTIONS).nth(count - 1).waitFor({ timeout: 10_000 });
    } catch {
      const shown = await shownOptions(page);
      throw new Error(`the select offered ${shown.length} options, not ${count}: ${JSON.stringify(shown)}`);
    }
  }
  const texts = await shownOptions(page);
  await closeSelect(page);
  return texts;
}

// How long a pressed select that should offer nothing is watched for a panel.
const NO_PANEL_MS = 300;

/**
 * What a kit select offers where it should offer nothing: [] when pressing it
 * opens no panel, the texts of the one it opened otherwise. Material's select
 * does not open without options, so the panel that does not come is the
 * answer: once the field shows it has the press (its focus), a panel that
 * was coming has a moment to show.
 */
export async function selectOptionsExpectingNone(page: Page, select: Locator): Promise<string[]> {
  await clickPastSuggestions(page, select);
  await select.locator('xpath=ancestor::mat-form-field[contains(concat(" ", normalize-space(@class), " "), " mat-focused ")]').waitFor();
  await pause(NO_PANEL_MS);
  if ((await page.locator(OPTIONS).count()) === 0) return [];
  const texts = await shownOptions(page);
  await closeSelect(page);
  return texts;
}

/** Types `search` into the patient picker under `root` and chooses the suggestion showing `option`. */
export async function pickPatient(page: Page, root: Locator, search: string, option: string | RegExp): Promise<void> {
  await root.locator('app-patient-picker input').fill(search);
  await page.locator('.cdk-overlay-pane mat-option', { hasText: option }).first().click();
}

/**
 * Chromium tells the test nothing of a body that holds a file unless the
 * request passes through the test on its way: this routes the requests to
 * `url` through unchanged, so that their `postData()` can be read.
 */
export async function keepBodies(page: Page, url: string | RegExp): Promise<void> {
  await page.route(url, (route) => route.fallback());
}

/**
 * Two presses of a button in one task, as a fast double click can land them
 * before the page draws again: the second still finds the button enabled,
 * so only the page's own bookkeeping can keep it from acting twice.
 */
export async function pressTwice(button: Locator): Promise<void> {
  await button.evaluate((element) => {
    (element as HTMLElement).click();
    (element as HTMLElement).click();
  });
}

/**
 * Holds back the answers to the requests for `url` until the returned
 * function is called, so that what the page shows while a request runs
 * stays on screen for the test to read. Later requests pass at once.
 */
export async function holdAnswers(page: Page, url: string | RegExp): Promise<() => void> {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route(url, async (route) => {
    await released;
    await route.fallback();
  });
  return release;
}
