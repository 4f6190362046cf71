import { ComponentType } from '@angular/cdk/portal';
import { HttpErrorResponse } from '@angular/common/http';
import { Signal, WritableSignal, computed, effect, inject, signal, untracked } from '@angular/core';
import { MatDialog, MatDialogConfig } from '@angular/material/dialog';
import { Observable, concatMap } from 'rxjs';

import { whenSaved } from '../dialogs/when-saved';
import { isHandset } from '../display/handset';
import { saveFile } from '../documents/document-delivery';
import { ApiRequest, ApiResource, apiResource } from './api-resource';
import { BusyActions } from './busy-actions';
import { EXPORT_ACTION } from './list-action';
import { FilterValue, ListNavigation, listParams } from './list-navigation';
import { PagedList, emptyPage } from './paged-list';

export interface ListPageOptions {
  /** The list's address on the server. */
  url: string;
  /** The page number: the page's input bound from the address. */
  page: Signal<number>;
  /** The query besides `page`, under the server's keys; unset values are left out. */
  filters?: () => Readonly<Record<string, FilterValue>>;
  /** The page's input bound to the search box's parameter, and that parameter's name. */
  text?: Signal<string | undefined>;
  textName?: string;
}

/**
 * Whether a list load failed only because its page lies past the last one:
 * the server refuses such a page with 404. Page 1 always exists (an empty
 * list has an empty first page), so a 404 there says the list itself is
 * missing, and stays a failure like any other.
 */
export function isPastLastPage(page: number, error: unknown): boolean {
  return page > 1 && error instanceof HttpErrorResponse && error.status === 404;
}

/**
 * What a list page shares with every other: its address (filters, search,
 * page number), the list request, its rows and total, the handset switch,
 * the rows' actions under way, and the dialogs after which the list loads
 * again. Create it while the page is built: `readonly list = listPage<Patient>({ ... })`.
 *
 * When the page it showed goes away under it (its last rows archived,
 * deactivated or moved out of the filter, by this page or anyone else), the
 * list steps back to the page before, and on until a page answers. A page
 * past the last that was never shown (a kept address, a link) steps nowhere:
 * the list shows its empty state with a way back to page 1.
 */
export class ListPageState<T> extends ListNavigation {
  readonly resource: ApiResource<PagedList<T>>;
  readonly rows: Signal<T[]>;
  readonly totalCount: Signal<number>;
  readonly isHandset = isHandset();
  /** One action a row at a time, from the press to its answer. */
  readonly busy = new BusyActions();
  /** The list loads, or steps back to an earlier page: the spinner shows either way. */
  readonly isLoading: Signal<boolean>;
  /** The page asked for lies past the last one, and the list is not stepping back from it. */
  readonly pastLastPage: Signal<boolean>;

  private readonly dialog = inject(MatDialog);
  /** The page the list steps back to, until it answers. */
  private readonly steppingTo = signal<number | undefined>(undefined);

  constructor(
    readonly page: Signal<number>,
    request: () => ApiRequest,
    text?: Signal<string | undefined>,
    textName?: string,
  ) {
    super(text, textName);
    this.resource = apiResource(request, { defaultValue: emptyPage<T>() });
    this.rows = computed(() => this.resource.value().results);
    this.totalCount = computed(() => this.resource.value().count);
    this.isLoading = computed(() => {
      const target = this.steppingTo();
      return this.resource.isLoading() || (target !== undefined && target !== this.page());
    });
    this.pastLastPage = computed(() => isPastLastPage(this.page(), this.resource.error()) && this.steppingTo() === undefined);
    this.stepBackWhenPageGoes(computed(() => JSON.stringify(request() ?? null)));
  }

  /**
   * Steps back a page when a request that answered rows is now refused as
   * past the last page, and again while the page stepped to is refused too.
   */
  private stepBackWhenPageGoes(requested: Signal<string>): void {
    /** The last request that answered rows. */
    let shown: string | undefined;
    effect(() => {
      if (this.resource.isLoading()) {
        return;
      }
      const error = this.resource.error();
      const hasRows = this.rows().length > 0;
      const page = this.page();
      const key = requested();
      untracked(() => {
        if (error === undefined) {
          if (hasRows) {
            shown = key;
          }
          this.steppingTo.set(undefined);
        } else if (isPastLastPage(page, error) && (key === shown || page === this.steppingTo())) {
          if (this.steppingTo() !== page - 1) {
            this.steppingTo.set(page - 1);
            this.showPage(page - 1);
          }
        } else {
          this.steppingTo.set(undefined);
        }
      });
    });
  }

  /**
   * The header's CSV export: its request, then the saving (in the program's
   * window, the save dialog), as one action of the page from the press until
   * the file is written or the dialog closed, so that a second press sends
   * nothing and opens no second dialog over the first. A failure is not
   * reported.
   */
  exportCsv(request: () => Observable<Blob>, fileName: string): void {
    this.busy.run(EXPORT_ACTION, EXPORT_ACTION, () => request().pipe(concatMap((bytes) => saveFile(bytes, fileName))), {
      error: () => undefined,
    });
  }

  /** The same page and filters again, after a change the page made. */
  reload(): void {
    this.resource.reload();
  }

  /**
   * Opens a dialog and loads the list again when it closes saved (true, or
   * what `isSaved` accepts); `then` takes the saved result first.
   */
  openDialog<D, R>(
    component: ComponentType<unknown>,
    config: MatDialogConfig<D>,
    then?: (result: R) => void,
    isSaved?: (result: R | undefined) => boolean,
  ): void {
    whenSaved<R>(
      this.dialog.open<unknown, D, R>(component, config),
      (result) => {
        then?.(result);
        this.reload();
      },
      isSaved,
    );
  }
}

/** A list page's wiring, for a list that keeps its state in the address. */
export function listPage<T>(options: ListPageOptions): ListPageState<T> {
  return new ListPageState<T>(
    options.page,
    () => ({ url: options.url, params: listParams(options.page(), options.filters?.() ?? {}) }),
    options.text,
    options.textName,
  );
}

export interface LocalListPageOptions {
  /** The list's address on the server. */
  url: string;
  /** The filters as the page opens, under the server's keys; unset values are left out of the request. */
  filters?: Readonly<Record<string, FilterValue>>;
  /**
   * The search goes out without surrounding spaces, so that spaces alone
   * search nothing; the box keeps the text as typed.
   */
  trimSearch?: boolean;
  /** Each keystroke searches at once rather than after a pause in the typing. */
  searchAtOnce?: boolean;
}

/**
 * The wiring of a list that keeps its page number, filters and search text
 * in the page rather than the address, so that each visit starts afresh: a
 * filter change or a search goes back to page 1, as on an address-bound list.
 */
export class LocalListPageState<T> extends ListPageState<T> {
  /** The filters as chosen, under the server's keys. */
  readonly filters: Signal<Readonly<Record<string, FilterValue>>>;

  private readonly pageNumber: WritableSignal<number>;
  private readonly filterValues: WritableSignal<Readonly<Record<string, FilterValue>>>;

  private readonly trimSearch: boolean;
  private readonly searchAtOnce: boolean;

  constructor(
    url: string,
    filters: Readonly<Record<string, FilterValue>> = {},
    search: Pick<LocalListPageOptions, 'trimSearch' | 'searchAtOnce'> = {},
  ) {
    const page = signal(1);
    const values = signal(filters);
    super(page, () => ({ url, params: listParams(page(), values()) }));
    this.pageNumber = page;
    this.filterValues = values;
    this.filters = values.asReadonly();
    this.trimSearch = search.trimSearch ?? false;
    this.searchAtOnce = search.searchAtOnce ?? false;
  }

  override filter(name: string): FilterValue {
    return this.filterValues()[name];
  }

  override setFilter(name: string, value: FilterValue): void {
    const sent = name === 'search' && this.trimSearch && typeof value === 'string' ? value.trim() : value;
    this.filterValues.update((current) => ({ ...current, [name]: sent }));
    this.pageNumber.set(1);
  }

  override onSearchInput(text: string): void {
    if (this.searchAtOnce) {
      this.searchInput.set(text);
      this.setFilter('search', text);
    } else {
      super.onSearchInput(text);
    }
  }

  override showPage(page: number): void {
    this.pageNumber.set(page);
  }
}

/** A list page's wiring, for a list that keeps its state in the page. */
export function localListPage<T>(options: LocalListPageOptions): LocalListPageState<T> {
  return new LocalListPageState<T>(options.url, options.filters, options);
}
