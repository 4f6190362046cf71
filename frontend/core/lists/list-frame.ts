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
  output,
} from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule, PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { TranslocoPipe } from '@jsverse/transloco';

import { RecordCard, RecordCardData } from '../display/record-card';
import { StatusChip } from '../labels/status-chip';
import { STATUS_TONES, ToneTable } from '../labels/status-tone';
import { ApiResource } from './api-resource';
import { BusyActions } from './busy-actions';
import { ListEmptyState } from './list-empty-state';
import { PagedList } from './paged-list';

/** What the frame needs of a list page's wiring (`listPage`, or a list that keeps its state in the page). */
export interface ListFrameState<T> {
  readonly page: () => number;
  readonly pageSize: number;
  readonly resource: ApiResource<PagedList<T>>;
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
 * `listLead`), the filter bar (the search box when the page gives its
 * placeholder, then content marked `listFilters`), anything else the page
 * projects, then the spinner, the empty or failed state, or the rows, as a
 * table on a desktop window (the page's columns in their order, then its row
 * actions) and record cards on a handset, and the paginator.
 */
@Component({
  selector: 'app-list-frame',
  imports: [
    DatePipe,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    NgTemplateOutlet,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './list-frame.html',
  styleUrls: ['./list-page.scss'],
  host: { class: 'app-list-frame' },
})
export class ListFrame<T extends { id: number | string }> {
  readonly list = input.required<ListFrameState<T>>();
  /** The page's h1, already translated. */
  readonly title = input.required<string>();
  /** The search box's placeholder, already translated; none, no search box. */
  readonly searchPlaceholder = input<string>();
  readonly searchLabel = input<string>();
  /** A search box without a placeholder, where the label says enough. */
  readonly searchBox = input(false);
  readonly emptyIcon = input.required<string>();
  readonly emptyMessage = input.required<string>();
  /** Each row's card on a handset; every page gives it but one that gives its own rows (`appListRows`). */
  readonly cardFor = input<(row: T) => RecordCardData>();
  readonly rowClass = input<(row: T) => string | Record<string, boolean>>(() => '');
  readonly tableClass = input('');
  readonly cardListClass = input('');
  /** Rows that carry their record's id as `data-id`, by which a row is found again after a reload. */
  readonly rowIds = input(false);
  /**
   * A reload leaves the rows on screen until its answer, for a list that
   * reloads after actions elsewhere on the page: the spinner then only
   * stands in for a list that has no rows yet.
   */
  readonly keepRowsWhileLoading = input(false);
  /** Rows that open on a click or Enter, and cards with an Open button. */
  readonly rowsOpen = input(false);
  readonly rowOpen = output<T>();

  protected readonly columnList = contentChildren(ListColumn<T>);
  /** The row actions, for a frame that a component of the page's wraps (else `appRowActions` content). */
  readonly actions = input<TemplateRef<ListRowContext<T>>>();

  private readonly actionsContent = contentChild(RowActions);
  protected readonly ownRows = computed(() => this.ownRowsContent()?.template);
  private readonly ownRowsContent = contentChild(ListRows);
  protected readonly rowActions = computed(() => this.actions() ?? this.actionsContent()?.template);
  /** The table's columns: the page's, in the order it gives them, then its row actions where it has any. */
  protected readonly columns = computed(() => [
    ...this.columnList().map((column) => column.name()),
    ...(this.rowActions() ? ['actions'] : []),
  ]);
  protected readonly rows = computed(() => this.list().rows());
  protected readonly showsSpinner = computed(
    () => this.list().resource.isLoading() && !(this.keepRowsWhileLoading() && this.rows().length > 0),
  );
  /**
   * Lets the row actions find this frame (their busy state) even when the
   * page gives their template from outside it, through a component of its own.
   */
  protected readonly rowInjector = Injector.create({ providers: [{ provide: ListFrame, useValue: this }], parent: inject(Injector) });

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
    if (this.rowsOpen()) {
      this.rowOpen.emit(row);
    }
  }
}
