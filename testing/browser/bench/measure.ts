/** What the benchmarks share: their run from start to exit, waiting for painted rows, and the figures they print. */
import type { Browser, Page } from 'playwright-core';

import type { ScriptServers } from '../support/script-servers';

/**
 * Runs a benchmark on the servers it started: launches its browser, hands it
 * to `body`, then closes the browser and the servers whatever `body` did, and
 * ends the process (nothing left may keep it alive once the figures are
 * out), with 1 when a step failed.
 */
export async function benchmark(servers: ScriptServers, body: (browser: Browser) => Promise<void>): Promise<never> {
  let failed = false;
  const browser = await servers.client.launchBrowser({ optimisingCompilers: true, fullBrowser: true });
  try {
    await body(browser);
  } catch (error) {
    failed = true;
    console.error(error);
  } finally {
    await browser.close();
    await servers.close();
  }
  process.exit(failed ? 1 : 0);
}

/** Prints a summary line for each label and its runs, in order. */
export function printSummaries(figures: Record<string, number[]>): void {
  for (const [label, values] of Object.entries(figures)) console.log(summary(label, values));
}

/**
 * Resolves, with the page's `performance.now()`, once `list` shows no
 * spinner and its `cells` (one per row) pass `ready` (the body of a function
 * of `names`, `arg` and `location`), after the next frame is painted.
 */
export async function paintedRows(page: Page, list: string, cells: string, ready: string, argument: unknown): Promise<number> {
  await page.waitForFunction(
    ([listSelector, cellSelector, test, arg]) => {
      const element = document.querySelector(listSelector);
      if (!element || element.querySelector('mat-spinner')) return false;
      const names = Array.from(element.querySelectorAll(cellSelector), (cell) => cell.textContent ?? '');
      return names.length > 0 && new Function('names', 'arg', 'location', test)(names, arg, location);
    },
    [list, cells, ready, argument] as const,
    { polling: 'raf' },
  );
  // The frame that shows them.
  return page.evaluate(() => new Promise<number>((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now())))));
}

/** Rows `ready` accepts once a search for `arg` is in the address and every row's name holds it, accents aside. */
export const EVERY_ROW_MATCHES =
  "return location.search.includes('search=' + arg) && names.every((name) => name.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase().includes(arg))";

/** A list page under measure: `list` its element, `cells` one cell a row; its search box is the field named "search". */
export class MeasuredList {
  constructor(
    readonly page: Page,
    readonly list: string,
    readonly cells: string,
  ) {}

  /** Resolves, with the page's time, once the list shows rows that `ready` accepts, after the next frame is painted. */
  painted(ready = 'return true', argument: unknown = null): Promise<number> {
    return paintedRows(this.page, this.list, this.cells, ready, argument);
  }

  /**
   * Clears the search and waits for the whole list, then types `term` as a
   * quick typist does; gives the time from the last keystroke to the frame
   * that shows rows `ready` accepts for it. `beforeTyping` runs once the
   * box has the focus.
   */
  async typedSearch(term: string, ready = "return location.search.includes('search=' + arg)", beforeTyping?: () => Promise<void>): Promise<number> {
    const box = this.page.locator('input[name="search"]');
    await box.fill('');
    await this.page.waitForURL((url) => !url.search.includes('search'));
    await this.painted();
    await box.focus();
    await beforeTyping?.();
    for (const letter of term.slice(0, -1)) await this.page.keyboard.type(letter, { delay: 40 });
    const lastKey = await this.page.evaluate(() => performance.now());
    await this.page.keyboard.type(term.at(-1)!);
    return (await this.painted(ready, term)) - lastKey;
  }

  /** The paginator's range label ("1 – 20 of 10000"). */
  async range(): Promise<string> {
    return ((await this.page.locator(`${this.list} .mat-mdc-paginator-range-label`).textContent()) ?? '').trim();
  }

  /** The time from opening `address` in the running client to the painted rows of page `target`. */
  async pageFromAddress(client: { open(path: string): Promise<unknown> }, address: string, target: number): Promise<number> {
    const started = Date.now();
    await client.open(address);
    await this.painted("return location.search.includes('page=' + arg)", target);
    return Date.now() - started;
  }
}

/**
 * Signs `who` in and opens the list page at `path` (at `size`, else the
 * desktop width) in a client of `browser`, once its first rows are painted.
 */
export async function openMeasuredList(
  servers: ScriptServers,
  browser: Browser,
  opening: { who: string; path: string; list: string; cells: string; size?: { width: number; height: number } },
) {
  const session = await servers.controls.signIn(opening.who);
  const client = await servers.openSignedIn(browser, session, opening.path, opening.size);
  const list = new MeasuredList(client.page, opening.list, opening.cells);
  await list.painted();
  return { session, client, page: client.page, list };
}

/**
 * Page source (plain text: the TypeScript loader would wrap inner functions
 * in helpers the page lacks) that runs `before`, then resolves with the time
 * from `since` to the frame after `done` holds; `input` is the focused element.
 */
export function untilPainted(done: string, since: string, before = ''): string {
  return `new Promise((resolve) => {
    const input = document.activeElement;
    ${before}
    const check = () => (${done}) && ${since} !== undefined
      ? requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - ${since})))
      : requestAnimationFrame(check);
    check();
  })`;
}

/**
 * Page source for `paintedWhen`-style checks (the body of a function of
 * `arg`, the number of items the record holds): `container` shows no
 * spinner and its first screen of `items` is drawn, that is every item, or
 * enough that the last one drawn starts below the bottom of `view` (the
 * scrolling box, the window when none is given).
 */
export function firstScreenDrawn(container: string, items: string, view?: string): string {
  return `
    const host = document.querySelector(${JSON.stringify(container)});
    if (!host || host.querySelector('app-record-opening, mat-spinner')) return false;
    const drawn = host.querySelectorAll(${JSON.stringify(items)});
    if (drawn.length === arg) return true;
    const bottom = ${view ? `host.querySelector(${JSON.stringify(view)}).getBoundingClientRect().bottom` : 'innerHeight'};
    return drawn.length > 0 && drawn[drawn.length - 1].getBoundingClientRect().top >= bottom;`;
}

/** Page source, as for `firstScreenDrawn`: every one of the `arg` items is drawn. */
export function everyItemDrawn(container: string, items: string): string {
  return `
    const host = document.querySelector(${JSON.stringify(container)});
    return !!host && !host.querySelector('app-record-opening, mat-spinner') && host.querySelectorAll(${JSON.stringify(items)}).length === arg;`;
}

/**
 * The time the first frame in which `ready` (page source of a function of
 * `arg`) holds has been drawn. The check runs in the page at the start of
 * every frame and the time is read in a task queued from there, so it falls
 * just after that frame: a wait through the test process instead would add
 * its round trip and the frames after, with whatever work the page had
 * queued for them (the next lines of a record drawn in pieces).
 */
export async function paintedWhen(page: Page, ready: string, arg: unknown = null): Promise<number> {
  return page.evaluate<number>(`new Promise((resolve, reject) => {
    const ready = new Function('arg', ${JSON.stringify(ready)});
    const arg = ${JSON.stringify(arg)};
    const deadline = performance.now() + 60000;
    const check = () => {
      if (ready(arg)) setTimeout(() => resolve(performance.now()));
      else if (performance.now() > deadline) reject(new Error('not drawn within 60 s'));
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  })`);
}

/** `key` typed `runs` times into the focused input, each from its keydown to the frame that shows it. */
export async function typedKeys(page: Page, key: string, runs: number): Promise<number[]> {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    await page.evaluate('document.activeElement.addEventListener("keydown", (event) => (document.activeElement.keyAt = event.timeStamp), { once: true })');
    await page.keyboard.type(key);
    times.push(await page.evaluate<number>(untilPainted(`input.value.endsWith(${JSON.stringify(key.repeat(run + 1))})`, 'input.keyAt')));
  }
  return times;
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2 ? sorted[Math.floor(middle)]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** One line: the median, the fastest and the slowest of the runs. */
export function summary(label: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  return `${label.padEnd(48)} median ${median(values).toFixed(0).padStart(5)} ms   fastest ${sorted[0]!.toFixed(0).padStart(5)} ms   slowest ${sorted.at(-1)!.toFixed(0).padStart(5)} ms   (${values.length} runs)`;
}
