import { ChangeDetectionStrategy, Component, computed, inject, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { BusyButton, BusyKey } from './busy-actions';
import { ListFrame } from './list-frame';

/**
 * One icon button of a list row:
 * `<app-row-action name="archive" icon="archive" [label]="…" [row]="item.id" action="archive" (run)="archive(item)" />`
 * draws `button.archive` with its tooltip and spoken label. With `row`, the
 * button follows the list's busy state: disabled while any action of that row
 * runs, showing the spinner while its own `action` runs (any, without one).
 * The host takes no box, so the row lays its buttons out as before.
 */
@Component({
  selector: 'app-row-action',
  imports: [BusyButton, MatButtonModule, MatIconModule, MatTooltipModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its button stands in the header or row as if written there.
  host: { '[style.display]': '"contents"' },
  template: `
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
  `,
})
export class RowAction {
  /** The button's class, by which the page's styles and tests find it. */
  readonly name = input.required<string>();
  readonly icon = input.required<string>();
  /** The tooltip and spoken label, already translated. */
  readonly label = input.required<string>();
  /** The row the action works on; none, an action that never waits on the server. */
  readonly row = input<BusyKey>();
  readonly action = input<string>();
  /** The page's own reason to refuse the action, beside a running one. */
  readonly disabled = input(false);
  readonly run = output<void>();

  private readonly frame = inject(ListFrame, { optional: true });

  protected readonly rowBusy = computed(() => this.isBusy());
  protected readonly busy = computed(() => this.isBusy(this.action()));

  private isBusy(action?: string): boolean {
    const row = this.row();
    if (row === undefined) {
      return false;
    }
    if (!this.frame) {
      throw new Error('app-row-action with a row must sit in an app-list-frame');
    }
    return this.frame.list().busy.isBusy(row, action);
  }
}

/**
 * A catalogue row's archive button, or its restore button once archived:
 * `<app-archive-action [archived]="!test.is_active" [row]="test.id" (run)="toggleArchived(test)" />`;
 * `action`, where the page names its actions, as on `app-row-action`.
 */
@Component({
  selector: 'app-archive-action',
  imports: [RowAction, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The element takes no box: its button stands in the header or row as if written there.
  host: { '[style.display]': '"contents"' },
  template: `
    <app-row-action
      [name]="archived() ? 'restore' : 'archive'"
      [icon]="archived() ? 'unarchive' : 'archive'"
      [label]="(archived() ? 'common.actions.restore' : 'common.actions.archive') | transloco"
      [row]="row()"
      [action]="action()"
      (run)="run.emit()"
    />
  `,
})
export class ArchiveAction {
  readonly archived = input.required<boolean>();
  readonly row = input.required<BusyKey>();
  readonly action = input<string>();
  readonly run = output<void>();
}
