import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { BusyActions, BusyButton, BusyKey } from './busy-actions';
import { ListAction } from './list-action';

/**
 * One action of a list row as the page lists it in its TypeScript; the frame
 * draws it as an `app-row-action` in each row's actions:
 * `{ name: 'check-in', icon: 'how_to_reg', label: 'appointments.checkIn', run: (a) => this.checkIn(a), shows: (a) => …, busy: 'checkIn' }`.
 */
export interface RowActionItem<T> {
  /** The button's class, by which the page's styles and tests find it. */
  readonly name: string;
  /** Its icon, or the icon this row calls for. */
  readonly icon: string | ((row: T) => string);
  /** Dictionary key of the tooltip and spoken label, or of the text of a `labelled` button. */
  readonly label: string;
  readonly run: (row: T) => void;
  /** Whether this row offers the action; every row, without it. */
  readonly shows?: (row: T) => boolean;
  /** The page's own reason to refuse the action, beside a running one. */
  readonly disabled?: (row: T) => boolean;
  /**
   * The action waits on the server: its name among the row's running actions,
   * or true to show whichever action of the row runs. Without it, the action
   * never waits and stays open while others run.
   */
  readonly busy?: string | true;
  /** A button with its icon and its text, for a row's leading action, rather than an icon alone. */
  readonly labelled?: boolean;
}

/**
 * A catalogue row's archive button, or its restore button once archived, as
 * one entry of the row's actions: `{ archived: (test) => !test.is_active, run: (test) => this.toggleArchived(test) }`.
 */
export interface ArchiveItem<T> {
  readonly archived: (row: T) => boolean;
  readonly run: (row: T) => void;
  /** The action's name among the row's running actions, where the page names them; else whichever runs. */
  readonly busy?: (row: T) => string;
}

export type RowActionEntry<T> = RowActionItem<T> | ArchiveItem<T>;

/** Whether the row offers the entry's action; an archive entry's row always does, to archive or to restore. */
export function offers<T>(entry: RowActionEntry<T>, row: T): boolean {
  return 'archived' in entry || (entry.shows?.(row) ?? true);
}

/**
 * What the row actions read of the list they stand in: its rows' running
 * actions and the actions the page lists. The list frame provides it to its
 * rows, so that the actions follow the list even when the page gives their
 * template from outside the frame.
 */
export abstract class RowActionHost {
  abstract readonly busy: () => BusyActions;
  abstract readonly entries: () => readonly RowActionEntry<never>[];
}

/** The archive entry's button, as its row stands: archive while active, restore once archived. */
const ARCHIVE_BUTTONS = {
  archive: { icon: 'archive', label: 'common.actions.archive' },
  restore: { icon: 'unarchive', label: 'common.actions.restore' },
} as const;

/**
 * One icon button of a list row:
 * `<app-row-action name="archive" icon="archive" [label]="…" [row]="item.id" action="archive" (run)="archive(item)" />`
 * draws `button.archive` with its tooltip and spoken label; `labelled`, an
 * outlined button with its icon and text instead. With `row`, the button
 * follows the list's busy state: disabled while any action of that row runs,
 * showing the spinner while its own `action` runs (any, without one).
 * The host takes no box, so the row lays its buttons out as before.
 */
@Component({
  selector: 'app-row-action',
  imports: [BusyButton, ListAction, MatButtonModule, MatIconModule, MatTooltipModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its button stands in the header or row as if written there.
  host: { '[style.display]': '"contents"' },
  template: `
    @if (labelled()) {
      <app-list-action [name]="name()" [icon]="icon()" [label]="label()" color="primary" [disabled]="disabled() || rowBusy()" [busy]="busy()" (run)="run.emit()" />
    } @else {
      <button
        mat-icon-button
        type="button"
        [class]="name()"
        [disabled]="disabled() || rowBusy()"
        [appBusy]="busy()"
        [matTooltip]="label()"
        [attr.aria-label]="label()"
        (click)="run.emit()"
      >
        <mat-icon>{{ icon() }}</mat-icon>
      </button>
    }
  `,
})
export class RowAction {
  /** The button's class, by which the page's styles and tests find it. */
  readonly name = input.required<string>();
  readonly icon = input.required<string>();
  /** The tooltip and spoken label, already translated; the button's text when `labelled`. */
  readonly label = input.required<string>();
  /** The row the action works on; none, an action that never waits on the server. */
  readonly row = input<BusyKey>();
  readonly action = input<string>();
  /** The page's own reason to refuse the action, beside a running one. */
  readonly disabled = input(false);
  readonly labelled = input(false);
  readonly run = output<void>();

  private readonly host = inject(RowActionHost, { optional: true });

  protected readonly rowBusy = computed(() => this.isBusy());
  protected readonly busy = computed(() => this.isBusy(this.action()));

  private isBusy(action?: string): boolean {
    const row = this.row();
    if (row === undefined) {
      return false;
    }
    if (!this.host) {
      throw new Error('app-row-action with a row must sit in an app-list-frame');
    }
    return this.host.busy().isBusy(row, action);
  }
}

/** One button of a row as its entry gives it for that row. */
interface RowButton {
  readonly name: string;
  readonly icon: string;
  /** Dictionary key. */
  readonly label: string;
  readonly row?: BusyKey;
  readonly action?: string;
  readonly disabled: boolean;
  readonly labelled: boolean;
  readonly run: () => void;
}

/**
 * The actions of one row as the page lists them (`RowActionEntry`), in their
 * order, inside the row's `div.row-actions`, followed by what the page
 * projects: `<app-row-actions [row]="patient">…</app-row-actions>`. The list
 * frame draws it by itself for a page that lists its row actions; a page
 * draws it in a template of its own where the row holds more than its actions.
 */
@Component({
  selector: 'app-row-actions',
  imports: [RowAction, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its list of buttons stands in the cell, card or row as if written there.
  host: { '[style.display]': '"contents"' },
  // The list pages' shared sheet holds the row's button layout, which pages outside the frame use too.
  styleUrl: './list-page.scss',
  template: `
    <div class="row-actions">
      @for (button of buttons(); track button.name) {
        <app-row-action
          [name]="button.name"
          [icon]="button.icon"
          [label]="button.label | transloco"
          [row]="button.row"
          [action]="button.action"
          [disabled]="button.disabled"
          [labelled]="button.labelled"
          (run)="button.run()"
        />
      }
      <ng-content />
    </div>
  `,
})
export class RowActionList<T extends { id: BusyKey }> {
  readonly row = input.required<T>();

  private readonly host = inject(RowActionHost);

  /** The row's buttons: the entries it offers, each as this row calls for. */
  protected readonly buttons = computed(() => {
    const row = this.row();
    return (this.host.entries() as readonly RowActionEntry<T>[]).filter((entry) => offers(entry, row)).map((entry) => this.buttonOf(entry, row));
  });

  private buttonOf(entry: RowActionEntry<T>, row: T): RowButton {
    if ('archived' in entry) {
      const name = entry.archived(row) ? 'restore' : 'archive';
      return { name, ...ARCHIVE_BUTTONS[name], row: row.id, action: entry.busy?.(row), disabled: false, labelled: false, run: () => entry.run(row) };
    }
    return {
      name: entry.name,
      icon: typeof entry.icon === 'string' ? entry.icon : entry.icon(row),
      label: entry.label,
      row: entry.busy === undefined ? undefined : row.id,
      action: entry.busy === true ? undefined : entry.busy,
      disabled: entry.disabled?.(row) ?? false,
      labelled: entry.labelled ?? false,
      run: () => entry.run(row),
    };
  }
}
