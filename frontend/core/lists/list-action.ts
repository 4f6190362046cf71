import { ChangeDetectionStrategy, Component, booleanAttribute, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { BusyActions, BusyButton } from './busy-actions';

/** The CSV export's name among the page's running actions (`ListPageState.exportCsv`). */
export const EXPORT_ACTION = 'export';

/**
 * One button of a list page's header:
 * `<app-list-action listActions name="new" icon="add" [label]="…" primary (run)="openNew()" />`
 * draws `button.new` with its icon and label, filled when `primary` (the
 * page's main action, such as creating a record), outlined otherwise; a
 * row's labelled action is one too.
 * The host takes no box, so the header lays its buttons out as before.
 */
@Component({
  selector: 'app-list-action',
  imports: [BusyButton, MatButtonModule, MatIconModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its button stands in the header or row as if written there.
  host: { '[style.display]': '"contents"' },
  // The icon stands in each button itself: only a direct child reaches the button's icon slot.
  template: `
    @if (primary()) {
      <button mat-flat-button type="button" [class]="name()" [disabled]="disabled() || busy()" [appBusy]="busy()" (click)="run.emit()">
        <mat-icon>{{ icon() }}</mat-icon>
        {{ label() }}
      </button>
    } @else {
      <button
        mat-stroked-button
        type="button"
        [class]="name()"
        [color]="color()"
        [disabled]="disabled() || busy()"
        [appBusy]="busy()"
        (click)="run.emit()"
      >
        <mat-icon>{{ icon() }}</mat-icon>
        {{ label() }}
      </button>
    }
  `,
})
export class ListAction {
  /** The button's class, by which the page's styles and tests find it. */
  readonly name = input.required<string>();
  readonly icon = input.required<string>();
  /** The button's text, already translated. */
  readonly label = input.required<string>();
  readonly primary = input(false, { transform: booleanAttribute });
  readonly color = input<'primary'>();
  /** The action's request runs: the button is disabled and shows the spinner. */
  readonly busy = input(false);
  /** The page's own reason to refuse the action, beside a running one. */
  readonly disabled = input(false);
  readonly run = output<void>();
}

/**
 * The header's CSV export of what the list shows, busy while the page's
 * export runs: `<app-export-action listActions [busy]="list.busy" (run)="exportCsv()" />`.
 */
@Component({
  selector: 'app-export-action',
  imports: [ListAction, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its button stands in the header or row as if written there.
  host: { '[style.display]': '"contents"' },
  template: `
    <app-list-action
      name="export"
      icon="download"
      [label]="'common.actions.exportCsv' | transloco"
      [busy]="busy().isBusy(exportAction)"
      (run)="run.emit()"
    />
  `,
})
export class ExportAction {
  /** The page's running actions, among which its export. */
  readonly busy = input.required<BusyActions>();
  readonly run = output<void>();
  protected readonly exportAction = EXPORT_ACTION;
}
