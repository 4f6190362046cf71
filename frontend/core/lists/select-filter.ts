import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { ListNavigation } from './list-navigation';

/**
 * What a select filter shows, as one object of the page's:
 * `readonly genderFilter: SelectFilterSettings = { name: 'gender', label: 'common.fields.gender', values: GENDERS, labels: GENDER_LABELS }`.
 */
export interface SelectFilterSettings {
  /** The filter's name in the list's query; `status` unless said. */
  readonly name?: string;
  readonly values: readonly string[];
  /** Each value's text, already translated. */
  readonly labels: Readonly<Record<string, string>>;
  /** Dictionary keys of the field's label ("Status" unless said) and of the choice of all values ("All" unless said). */
  readonly label?: string;
  readonly allLabel?: string;
  /** The field's class, by which the page's styles and the tests find it; the name followed by "-filter" unless said. */
  readonly fieldClass?: string;
  /** A floor only: on a handset the filter bar gives every field the full width. */
  readonly minWidth?: number;
}

/**
 * One filter of a list as a select: all, then each value by its label. It
 * shows and sets one of the list's own filters (in the address, or in the
 * page for a list that keeps its state there):
 * `<app-select-filter listFilters [list]="list" [settings]="genderFilter" />`.
 * The host takes no box, so the filter bar lays the field out as its own.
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
    @let filter = settings();
    <mat-form-field appearance="outline" [class]="filter.fieldClass ?? name() + '-filter'" [style.min-width.px]="filter.minWidth">
      <mat-label>{{ filter.label ?? 'common.columns.status' | transloco }}</mat-label>
      <mat-select [value]="value()" (selectionChange)="list().setFilter(name(), $event.value)">
        <mat-option value="">{{ filter.allLabel ?? 'common.all' | transloco }}</mat-option>
        @for (value of filter.values; track value) {
          <mat-option [value]="value">{{ filter.labels[value] }}</mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
})
export class SelectFilter {
  readonly list = input.required<ListNavigation>();
  readonly settings = input.required<SelectFilterSettings>();

  protected readonly name = computed(() => this.settings().name ?? 'status');
  protected readonly value = computed(() => this.list().filter(this.name()) ?? '');
}
