import { DestroyRef, Signal, WritableSignal, inject, linkedSignal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { PageEvent } from '@angular/material/paginator';
import { ActivatedRoute, Params, Router } from '@angular/router';

import { toIsoDate } from '../dates/iso-date';
import { QueryValue } from './api-resource';
import { PAGE_SIZE } from './paged-list';

/** The time the search box waits after the last keystroke before it touches the address. */
export const SEARCH_DELAY_MS = 300;

export type FilterValue = string | number | boolean | Date | null | undefined;

/**
 * The `page` query parameter as a page number: `input(1, { transform: pageFromQuery })`.
 * Missing, empty or not a whole number from 1 up: page 1.
 */
export function pageFromQuery(raw: unknown): number {
  const page = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : Number.NaN;
  return Number.isInteger(page) && page >= 1 ? page : 1;
}

/**
 * Whether a filter filters: an empty choice does not, and neither does a box
 * left unticked, which means "all" rather than "only those without".
 */
function isSet(value: FilterValue): value is Exclude<FilterValue, null | undefined | false> {
  return value !== null && value !== undefined && value !== '' && value !== false;
}

/** The query of a list request: `page` always, each filter only when it is set, under the server's key. */
export function listParams(page: number, filters: Readonly<Record<string, FilterValue>> = {}): Record<string, QueryValue> {
  const params: Record<string, QueryValue> = { page };
  for (const [key, value] of Object.entries(filters)) {
    if (isSet(value)) {
      params[key] = value instanceof Date ? toIsoDate(value) : value;
    }
  }
  return params;
}

/**
 * The search box's wait: one call pending at a time, run after a pause in
 * the typing; each keystroke cancels the one still waiting. Create it while
 * the page is built; a call still waiting when the page goes away never runs.
 */
export class SearchTimer {
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly delayMs = SEARCH_DELAY_MS) {
    inject(DestroyRef).onDestroy(() => this.cancel());
  }

  /** A call is waiting: the user is still typing. */
  get pending(): boolean {
    return this.timer !== undefined;
  }

  schedule(run: () => void): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      run();
    }, this.delayMs);
  }

  cancel(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }
}

/**
 * What a list page does to its address: filters, search text and page number
 * live in the query parameters, and the router binds them back to the page's
 * inputs, which drive the list request. Create it while the page is built.
 */
export class ListNavigation {
  readonly pageSize = PAGE_SIZE;

  private readonly router = inject(Router);
  private readonly route = inject(ActivatedRoute);
  private readonly searchTimer = new SearchTimer();
  private readonly query = toSignal(this.route.queryParamMap);

  /**
   * The search box's text. It takes the address's text parameter whenever
   * that changes (a link, back, forward), except while the user is still
   * typing: the address then only echoes an older part of what is in the box.
   */
  readonly searchInput: WritableSignal<string>;

  /**
   * `text` is the page's input bound to the typed parameter, `textName` that
   * parameter's name in the address: `search` on most lists, `patientNumber`
   * where the box takes a patient number.
   */
  constructor(
    text?: Signal<string | undefined>,
    private readonly textName = 'search',
  ) {
    this.searchInput = linkedSignal<string, string>({
      source: () => text?.() ?? '',
      computation: (fromAddress, previous) => (previous && this.searchTimer.pending ? previous.value : fromAddress),
    });
  }

  /** A filter's value as the address holds it, for the filter bar's fields; none when the parameter is absent. */
  filter(name: string): FilterValue {
    return this.query()?.get(name) ?? undefined;
  }

  /**
   * A new filter value starts again from page 1 and keeps the other
   * parameters; an empty choice or an unticked box removes its parameter.
   */
  setFilter(name: string, value: FilterValue): void {
    this.navigate({ [name]: isSet(value) ? (value instanceof Date ? toIsoDate(value) : value) : null, page: null });
  }

  /** One request per pause in the typing, with the text as typed. */
  onSearchInput(text: string): void {
    this.searchInput.set(text);
    this.searchTimer.schedule(() => this.setFilter(this.textName, text));
  }

  onPageChange(event: Pick<PageEvent, 'pageIndex'>): void {
    this.showPage(event.pageIndex + 1);
  }

  /**
   * Shows another page of the same list, keeping the filters and the search;
   * page 1 is the address without a page number, as a filter change leaves it.
   */
  showPage(page: number): void {
    this.navigate({ page: page === 1 ? null : page });
  }

  private navigate(queryParams: Params): void {
    void this.router.navigate([], { relativeTo: this.route, queryParams, queryParamsHandling: 'merge' });
  }
}

/**
 * `readonly list = listNavigation(this.search);` in a list page with a search
 * box; `listNavigation(this.patientNumber, 'patientNumber')` where the typed
 * parameter has another name.
 */
export function listNavigation(text?: Signal<string | undefined>, textName = 'search'): ListNavigation {
  return new ListNavigation(text, textName);
}
