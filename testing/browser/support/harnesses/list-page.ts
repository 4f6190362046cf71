/**
 * A list page as a user works it, on the frame every list page draws: the
 * search field and filters above, a table (on a handset, cards), the
 * paginator, or the empty state. Each read waits until the list shows an
 * answer, so a test reads what the page settled on, never its spinner.
 */
import type { Browser, Locator, Page } from 'playwright-core';

import { type Client, closing } from '../client';
import { choose } from '../page';
import { type OpenAsOptions, openAs } from '../session';
import { exactly, plain } from './text';

export class ListPageHarness {
  readonly root: Locator;

  /** `host`: the list component ("app-patient-list"). */
  constructor(
    readonly page: Page,
    readonly host: string,
  ) {
    this.root = page.locator(host);
  }

  /** Waits until the list shows no spinner but rows, cards or its empty state. */
  async settled(): Promise<void> {
    await this.page.waitForFunction((selector) => {
      const element = document.querySelector(selector);
      return (
        !!element &&
        !element.querySelector('mat-spinner') &&
        !!element.querySelector('table, app-record-card, app-list-empty-state')
      );
    }, this.host);
  }

  get searchInput(): Locator {
    return this.root.locator('.search-field input');
  }

  /** Types into the search field; the list asks again once the typing rests. */
  async search(text: string): Promise<void> {
    await this.searchInput.fill(text);
  }

  /** Picks `option` in the filter select under `filter` (".status-filter"). */
  async filter(filter: string, option: string): Promise<void> {
    await choose(this.page, `${this.host} ${filter} mat-select`, option);
  }

  /** The table's rows. */
  get rows(): Locator {
    return this.root.locator('tr.mat-mdc-row');
  }

  /** The cards a handset shows instead of the table. */
  get cards(): Locator {
    return this.root.locator('app-record-card');
  }

  /** The card whose text holds `text`. */
  card(text: string | RegExp): Locator {
    return this.cards.filter({ hasText: text });
  }

  /** The row whose `column` cell ("name", the class the cell carries) reads `text` exactly. */
  row(text: string, column = 'name'): Locator {
    return this.rows.filter({ has: this.page.locator(`td.${column}`, { hasText: exactly(text) }) });
  }

  /** The row or, on a handset, the card whose name (the card's title) reads `text` exactly. */
  rowOrCard(text: string, column = 'name'): Locator {
    return this.root
      .locator('tr.mat-mdc-row, app-record-card')
      .filter({ has: this.page.locator(`td.${column}, .title`, { hasText: exactly(text) }) });
  }

  /** The texts of one column ("name") down the table, in order. */
  async column(column = 'name'): Promise<string[]> {
    await this.settled();
    return (await this.root.locator(`td.${column}`).allTextContents()).map((text) => text.trim());
  }

  /** Presses the action button `action` ("edit", "archive": its class) of the row named `name`. */
  async rowAction(name: string, action: string): Promise<void> {
    await this.row(name).locator(`button.${action}`).click();
  }

  /** The classes of a row's action buttons, `:disabled` marked: "edit", "archive", "restore:disabled"… */
  actions(row: Locator): Promise<string[]> {
    return row.locator('.row-actions button').evaluateAll((buttons) =>
      buttons.map((button) => {
        const name = Array.from(button.classList).find((name) => !name.startsWith('mat') && !name.startsWith('mdc') && name !== 'ng-star-inserted') ?? '';
        return (button as HTMLButtonElement).disabled ? `${name}:disabled` : name;
      }),
    );
  }

  /** Turns to the next page (or back) and waits for its rows. */
  async turnPage(direction: 'next' | 'previous' = 'next'): Promise<void> {
    await this.root.locator(`mat-paginator .mat-mdc-paginator-navigation-${direction}`).click();
    await this.settled();
  }

  /** The paginator's range label ("1 – 20 of 45"). */
  async range(): Promise<string> {
    return plain(await this.root.locator('mat-paginator .mat-mdc-paginator-range-label').textContent());
  }

  get emptyState(): Locator {
    return this.root.locator('app-list-empty-state');
  }

  /** The error of the last row action, shown above the list until the next one starts. */
  get actionError(): Locator {
    return this.root.locator('.action-error');
  }
}

/** The text of a row's cell in `column` (its column name), its lines (the cell's own spans) joined by a blank. */
export async function cellText(row: Locator, column: string): Promise<string> {
  const lines = await row.locator(`td.mat-column-${column} > span`).allTextContents();
  const text = lines.length > 0 ? lines.join(' ') : ((await row.locator(`td.mat-column-${column}`).textContent()) ?? '');
  return plain(text);
}

/**
 * Opens the client as `username` at `address`, waits until the list `host`
 * shows its first answer, runs `body` on it and closes the client after.
 */
export function withListPage(
  browser: Browser,
  opening: { username: string; address: string; host: string },
  options: OpenAsOptions,
  body: (list: ListPageHarness, client: Client) => Promise<void>,
): Promise<void> {
  return closing(openAs(browser, opening.username, opening.address, options), async (client) => {
    const list = new ListPageHarness(client.page, opening.host);
    await list.settled();
    await body(list, client);
  });
}
