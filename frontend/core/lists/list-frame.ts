import { DatePipe, NgTemplateOutlet } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  Directive,
  Injector,
  TemplateRef,
  computed,
  contentChild,
  contentChildren,
  inject,
  input,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule, PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { RecordCard, RecordCardData } from '../display/record-card';
import { StatusChip } from '../labels/status-chip';
import { STATUS_TONES, ToneTable } from '../labels/status-tone';
import { ApiResource } from './api-resource';
import { BusyActions, BusyKey } from './busy-actions';
import { CellText } from './cell-text';
import { ListEmptyState, ListPaging } from './list-empty-state';
import { PagedList } from './paged-list';
import { RowActionEntry, RowActionHost, RowActionList, offers } from './row-action';

/** What the frame needs of a list page's wiring (`listPage`, or a list that keeps its state in the page). */
export interface ListFrameState<T> extends ListPaging {
  readonly page: () => number;
  readonly pageSize: number;
  readonly resource: ApiResource<PagedList<T>>;
  /** The list loads, or steps back to an earlier page. */
  readonly isLoading: () => boolean;
  readonly rows: () => T[];
  readonly totalCount: () => number;
  readonly isHandset: () => boolean;
  readonly busy: BusyActions;
  readonly searchInput?: () => string;
  onSearchInput?(text: string): void;
  onPageChange(event: Pick<PageEvent, 'pageIndex'>): void;
}

/** What a row's cell and actions templates receive: the row, where it shows, and the rows' busy state. */
export interface ListRowContext<T> {
  $implicit: T;
  inCard: boolean;
  busy: BusyActions;
}

/** The search box of a list's filter bar. */
export interface ListSearch {
  /** Dictionary key of the placeholder; none, the box shows none. */
  readonly placeholder?: string;
  /** Dictionary key of the label, "Search" unless said. */
  readonly label?: string;
  /** The input's name, for a box that takes something else than a search, and the field's class beside `search-field`. */
  readonly name?: string;
  readonly fieldClass?: string;
  /**
   * A button at the box's end that reads the text from a code, in place of
   * the search icon at its start: the dictionary key of its tooltip and spoken
   * label, and what it runs.
   */
  readonly scan?: { readonly label: string; readonly run: () => void };
}

/**
 * What a list page tells its frame, as one object of the page's:
 * `readonly frame: ListFrameSettings<Patient> = { title: 'patients.title', emptyIcon: 'people_outline', … }`,
 * given as `<app-list-frame [list]="list" [settings]="frame">`. Texts are dictionary keys.
 */
export interface ListFrameSettings<T> {
  /** The page's h1. */
  readonly title: string;
  readonly emptyIcon: string;
  readonly emptyMessage: string;
  /** The filter bar's search box; none, no box. */
  readonly search?: ListSearch;
  /** Each row's card on a handset; every page gives it but one that gives its own rows (`appListRows`). */
  readonly cardFor?: (row: T) => RecordCardData;
  readonly rowClass?: (row: T) => string | Record<string, boolean>;
  readonly tableClass?: string;
  readonly cardListClass?: string;
  /** Rows that carry their record's id as `data-id`, by which a row is found again after a reload. */
  readonly rowIds?: boolean;
  /**
   * A reload leaves the rows on screen until its answer, for a list that
   * reloads after actions elsewhere on the page: the spinner then only
   * stands in for a list that has no rows yet.
   */
  readonly keepRowsWhileLoading?: boolean;
  /** What a click or Enter on a row, or a card's Open button, opens; none, rows that open nothing. */
  readonly open?: (row: T) => void;
  /**
   * The row actions, in their order, drawn in the table's last column and
   * each card's foot (or by the page's own `appRowActions` template, with
   * `app-row-actions` where the row holds more than its actions).
   */
  readonly rowActions?: readonly RowActionEntry<T>[];
}

/**
 * A column of the list's table, given by the page in the manner of the
 * CDK's text column: `<app-list-column name="phone" [header]="…" cellClass="phone" />` shows the
 * row's `phone`; `field` names another member, `text` computes the text,
 * or with its own cell: `<app-list-column name="type" [header]="…"><ng-template let-row>…</ng-template></app-list-column>`.
 * A status column shows the value as a chip labelled from the page's table:
 * `<app-list-column name="status" [header]="…" [chipLabels]="statusLabels" [chipTones]="statusTones" />`.
 */
@Directive({ selector: 'app-list-column' })
export class ListColumn<T = never> {
  readonly name = input.required<string>();
  /** The header's text, already translated; a photo column hides it for sight only. */
  readonly header = input('');
  readonly headerHidden = input(false);
  readonly field = input<string>();
  readonly text = input<(row: T) => unknown>();
  /** With `text`: the date display format of its value, an em dash standing for none. */
  readonly date = input<string>();
  readonly cellClass = input('');
  /** Classes a cell takes from its row, besides `cellClass`: `[cellClassFor]="unassignedClass"`. */
  readonly cellClassFor = input<(row: T) => string>();
  readonly headerClass = input('');
  /** Each status's text, already translated; a status the table lacks shows no chip. */
  readonly chipLabels = input<Readonly<Record<string, string>>>();
  /** The chips' tones where the page's statuses read otherwise than the shared table. */
  readonly chipTones = input<ToneTable>(STATUS_TONES);
  readonly cell = contentChild(TemplateRef<ListRowContext<T>>);

  /** The cell's classes for this row. */
  classOf(row: T): string {
    const more = this.cellClassFor()?.(row);
    return more ? `${this.cellClass()} ${more}`.trim() : this.cellClass();
  }

  /** The chip's label for this row, in a status column. */
  chipLabelOf(row: T): string {
    return this.chipLabels()?.[String(this.valueOf(row))] ?? '';
  }

  /** The cell's value, for a column without a template of its own. */
  valueOf(row: T): unknown {
    const text = this.text();
    return text ? text(row) : (row as Record<string, unknown>)[this.field() ?? this.name()];
  }
}

/** The row actions of a list, one template for the table's last column and each card's foot: `<ng-template appRowActions let-row>`. */
@Directive({ selector: 'ng-template[appRowActions]' })
export class RowActions {
  readonly template = inject(TemplateRef<ListRowContext<unknown>>);
}

/** What the page's own rows receive: the rows, and their busy state. */
export interface ListRowsContext<T> {
  $implicit: T[];
  busy: BusyActions;
}

/**
 * Rows of the page's own making in place of the table and the cards, for a
 * list whose items are neither (the notifications): `<ng-template appListRows let-rows>`.
 */
@Directive({ selector: 'ng-template[appListRows]' })
export class ListRows {
  readonly template = inject(TemplateRef<ListRowsContext<unknown>>);
}

/**
 * The frame of every list page: the header with its title and actions (content
 * marked `listActions`), what the page shows above its list (content marked
 * `listLead`), the filter bar (the search box where the page asks for one,
 * then content marked `listFilters`), anything else the page
 * projects, then the spinner, the empty or failed state, or the rows, as a
 * table on a desktop window (the page's columns in their order, then its row
 * actions) and record cards on a handset, and the paginator.
 */
@Component({
  selector: 'app-list-frame',
  imports: [
    CellText,
    DatePipe,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    MatTooltipModule,
    NgTemplateOutlet,
    RecordCard,
    RowActionList,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './list-frame.html',
  styleUrls: ['./list-page.scss'],
  host: { class: 'app-list-frame' },
})
export class ListFrame<T extends { id: BusyKey }> {
  readonly list = input.required<ListFrameState<T>>();
  readonly settings = input.required<ListFrameSettings<T>>();

  protected readonly columnList = contentChildren(ListColumn<T>);
  private readonly actionsContent = contentChild(RowActions);
  protected readonly ownRows = computed(() => this.ownRowsContent()?.template);
  private readonly ownRowsContent = contentChild(ListRows);
  /** The page's own template of the row actions; else the frame draws the actions the page lists. */
  protected readonly pageActions = computed(() => this.actionsContent()?.template);
  protected readonly hasRowActions = computed(() => this.pageActions() !== undefined || this.settings().rowActions !== undefined);
  /** The table's columns: the page's, in the order it gives them, then its row actions where it has any. */
  protected readonly columns = computed(() => [
    ...this.columnList().map((column) => column.name()),
    ...(this.hasRowActions() ? ['actions'] : []),
  ]);
  protected readonly rows = computed(() => this.list().rows());
  protected readonly showsSpinner = computed(
    () => this.list().isLoading() && !(this.settings().keepRowsWhileLoading && this.rows().length > 0),
  );
  protected readonly rowsOpen = computed(() => this.settings().open !== undefined);
  /**
   * Lets the row actions find this list (its busy state and listed actions)
   * even when the page gives their template from outside the frame.
   */
  protected readonly rowInjector = Injector.create({
    providers: [
      {
        provide: RowActionHost,
        useValue: { busy: () => this.list().busy, entries: () => this.settings().rowActions ?? [] } satisfies RowActionHost,
      },
    ],
    parent: inject(Injector),
  });

  protected rowsContext(): ListRowsContext<T> {
    return { $implicit: this.rows(), busy: this.list().busy };
  }

  protected context(row: T, inCard: boolean): ListRowContext<T> {
    return { $implicit: row, inCard, busy: this.list().busy };
  }

  protected onSearchInput(text: string): void {
    this.list().onSearchInput?.(text);
  }

  protected open(row: T): void {
    this.settings().open?.(row);
  }

  /** A row that offers none of the listed actions draws no box for them. */
  protected offersActions(row: T): boolean {
    return (this.settings().rowActions ?? []).some((entry) => offers(entry, row));
  }

  protected rowClassOf(row: T): string | Record<string, boolean> {
    return this.settings().rowClass?.(row) ?? '';
  }
}
