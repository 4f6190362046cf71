import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { ListNavigation } from './list-navigation';

/**
 * One filter of a list as a select: all, then each value by its label. It
 * shows and sets one of the list's own filters (in the address, or in the
 * page for a list that keeps its state there), the `status` filter unless
 * `name` says another:
 * `<app-select-filter listFilters [list]="list" [values]="statuses" [labels]="statusLabels" />`,
 * `<app-select-filter listFilters [list]="list" name="gender" label="common.fields.gender" [values]="genders" [labels]="genderLabels" />`.
 * The field's class is the filter's name followed by "-filter" (`fieldClass`
 * gives another), by which the page's styles and the tests find it; the host
 * takes no box, so the filter bar lays the field out as its own.
 */
@Component({
  selector: 'app-select-filter',
  imports: [MatFormFieldModule, MatSelectModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: contents;
    }
  `,
  template: `
    <mat-form-field appearance="outline" [class]="fieldClass() ?? name() + '-filter'" [style.min-width.px]="minWidth()">
      <mat-label>{{ label() | transloco }}</mat-label>
      <mat-select [value]="value()" (selectionChange)="list().setFilter(name(), $event.value)">
        <mat-option value="">{{ allLabel() | transloco }}</mat-option>
        @for (value of values(); track value) {
          <mat-option [value]="value">{{ labels()[value] }}</mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
})
export class SelectFilter {
  readonly list = input.required<ListNavigation>();
  /** The filter's name in the list's query. */
  readonly name = input('status');
  readonly values = input.required<readonly string[]>();
  /** Each value's text, already translated. */
  readonly labels = input.required<Readonly<Record<string, string>>>();
  /** Dictionary keys of the field's label and of the choice of all values. */
  readonly label = input('common.columns.status');
  readonly allLabel = input('common.all');
  readonly fieldClass = input<string>();
  /** A floor only: on a handset the filter bar gives every field the full width. */
  readonly minWidth = input<number>();

  protected readonly value = computed(() => this.list().filter(this.name()) ?? '');
}
