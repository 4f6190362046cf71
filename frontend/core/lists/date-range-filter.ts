import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe } from '@jsverse/transloco';

import { parseIsoDate } from '../dates/iso-date';
import { FilterValue, ListNavigation } from './list-navigation';

const ISO_DAY = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A filter's day as a date for the picker: a date, or a YYYY-MM-DD day (a
 * hand-edited address may hold anything else). A day the calendar lacks, such
 * as 2026-02-30, is none: read as it stands it would roll over into March.
 */
export function filterDay(value: FilterValue): Date | null {
  if (value instanceof Date) {
    return Number.isNaN(value.getTime()) ? null : value;
  }
  if (typeof value !== 'string' || !ISO_DAY.test(value)) {
    return null;
  }
  const date = parseIsoDate(value);
  const [, month, day] = value.split('-').map(Number);
  return date.getMonth() === month - 1 && date.getDate() === day ? date : null;
}

/**
 * The filter bar's period, from one day to another, each end a filter of the
 * list: `<app-date-range-filter listFilters [list]="list" />` shows and sets
 * `dateFrom` and `dateTo`. A text the picker cannot read as a day clears its end.
 * The fields are 180 px wide on a wide window unless the page sets
 * `--date-field-width`; a handset sets two to a line (global rule).
 */
@Component({
  selector: 'app-date-range-filter',
  imports: [MatDatepickerModule, MatFormFieldModule, MatInputModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: contents;
    }
    .date-field {
      width: var(--date-field-width, 180px);
    }
  `,
  template: `
    <mat-form-field appearance="outline" class="date-field date-from">
      <mat-label>{{ 'common.fields.from' | transloco }}</mat-label>
      <input matInput autocomplete="off" [matDatepicker]="fromPicker" [value]="from()" (dateChange)="set(fromName(), $event.value)" />
      <mat-datepicker-toggle matIconSuffix [for]="fromPicker" />
      <mat-datepicker #fromPicker />
    </mat-form-field>
    <mat-form-field appearance="outline" class="date-field date-to">
      <mat-label>{{ 'common.fields.to' | transloco }}</mat-label>
      <input matInput autocomplete="off" [matDatepicker]="toPicker" [value]="to()" (dateChange)="set(toName(), $event.value)" />
      <mat-datepicker-toggle matIconSuffix [for]="toPicker" />
      <mat-datepicker #toPicker />
    </mat-form-field>
  `,
})
export class DateRangeFilter {
  readonly list = input.required<ListNavigation>();
  /** The two filters' names in the list's query. */
  readonly fromName = input('dateFrom');
  readonly toName = input('dateTo');

  protected readonly from = computed(() => filterDay(this.list().filter(this.fromName())));
  protected readonly to = computed(() => filterDay(this.list().filter(this.toName())));

  protected set(name: string, value: Date | null): void {
    this.list().setFilter(name, filterDay(value));
  }
}
