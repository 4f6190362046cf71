import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { ListNavigation } from './list-navigation';

/**
 * A list's status filter: all, then each status by its label. It shows and
 * sets the list's own `status` filter (in the address, or in the page for a
 * list that keeps its state there):
 * `<app-status-filter listFilters [list]="list" [statuses]="statuses" [labels]="statusLabels" />`.
 */
@Component({
  selector: 'app-status-filter',
  imports: [MatFormFieldModule, MatSelectModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: contents;
    }
  `,
  template: `
    <mat-form-field appearance="outline" class="status-filter" [style.min-width.px]="minWidth()">
      <mat-label>{{ label() | transloco }}</mat-label>
      <mat-select [value]="value()" (selectionChange)="list().setFilter(name(), $event.value)">
        <mat-option value="">{{ allLabel() | transloco }}</mat-option>
        @for (status of statuses(); track status) {
          <mat-option [value]="status">{{ labels()[status] }}</mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
})
export class StatusFilter {
  readonly list = input.required<ListNavigation>();
  /** The filter's name in the list's query. */
  readonly name = input('status');
  readonly statuses = input.required<readonly string[]>();
  readonly labels = input.required<Readonly<Record<string, string>>>();
  /** Dictionary keys of the field's label and of the choice of all statuses. */
  readonly label = input('common.columns.status');
  readonly allLabel = input('common.all');
  /** A floor only: on a handset the filter bar gives every field the full width. */
  readonly minWidth = input<number>();

  protected readonly value = computed(() => this.list().filter(this.name()) ?? '');
}
