import { ChangeDetectionStrategy, Component, computed, effect, inject, input, linkedSignal, viewChild } from '@angular/core';
import { DateAdapter, MAT_DATE_FORMATS } from '@angular/material/core';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInput, MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { parseIsoDate, toIsoDate } from '../dates/iso-date';
import { readTypedDay } from '../dates/typed-day';
import { showInputError } from '../forms/field-error-state';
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

function sameDay(a: Date | null, b: Date | null): boolean {
  return a === b || (a !== null && b !== null && toIsoDate(a) === toIsoDate(b));
}

type End = 'from' | 'to';

/**
 * The filter bar's period, from one day to another, each end a filter of the
 * list: `<app-date-range-filter listFilters [list]="list" />` shows and sets
 * `dateFrom` and `dateTo`. A field's text is read when it changes (on leaving
 * the field, on Enter, on a day picked), by the same adapter as every date
 * field: a day sets its end, an empty text clears it. A text that is no day
 * is refused under its field and changes nothing, so the list never shows a
 * period nobody chose: that end keeps its last day, or none, and a line under
 * the fields says which period the list shows until every field reads again.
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
    .shown-period {
      flex: 1 0 100%;
      margin: 0;
      font-size: 0.875rem;
      color: var(--color-text-secondary);
      &:not(:empty) {
        margin-bottom: var(--space-3);
      }
    }
  `,
  template: `
    <mat-form-field appearance="outline" class="date-field date-from">
      <mat-label>{{ 'common.fields.from' | transloco }}</mat-label>
      <input
        #fromText
        matInput
        autocomplete="off"
        [matDatepicker]="fromPicker"
        [value]="from()"
        (dateChange)="changed('from', fromText.value)"
      />
      <mat-datepicker-toggle matIconSuffix [for]="fromPicker" />
      <mat-datepicker #fromPicker />
      <mat-error>{{ 'common.invalidDate' | transloco }}</mat-error>
    </mat-form-field>
    <mat-form-field appearance="outline" class="date-field date-to">
      <mat-label>{{ 'common.fields.to' | transloco }}</mat-label>
      <input #toText matInput autocomplete="off" [matDatepicker]="toPicker" [value]="to()" (dateChange)="changed('to', toText.value)" />
      <mat-datepicker-toggle matIconSuffix [for]="toPicker" />
      <mat-datepicker #toPicker />
      <mat-error>{{ 'common.invalidDate' | transloco }}</mat-error>
    </mat-form-field>
    <p class="shown-period" role="status">
      @if (shownPeriod(); as period) {
        {{ period }}
      }
    </p>
  `,
})
export class DateRangeFilter {
  readonly list = input.required<ListNavigation>();
  /** The two filters' names in the list's query. */
  readonly fromName = input('dateFrom');
  readonly toName = input('dateTo');

  private readonly adapter = inject<DateAdapter<Date>>(DateAdapter);
  private readonly formats = inject(MAT_DATE_FORMATS);

  /**
   * Each end's day. Equal as long as the day is, so that another filter's
   * change does not write the day back over a refused text in its field.
   */
  protected readonly from = computed(() => filterDay(this.list().filter(this.fromName())), { equal: sameDay });
  protected readonly to = computed(() => filterDay(this.list().filter(this.toName())), { equal: sameDay });

  /**
   * Each field's text is no day. A new day for its end (back, forward, a
   * link) writes that day into the field, which ends the refusal.
   */
  private readonly refused = {
    from: linkedSignal({ source: this.from, computation: () => false }),
    to: linkedSignal({ source: this.to, computation: () => false }),
  };

  /** While a field is refused, the period the list still shows, in the fields' own writing of a day. */
  protected readonly shownPeriod = computed(() => {
    if (!this.refused.from() && !this.refused.to()) {
      return '';
    }
    const [from, to] = [this.from(), this.to()].map((day) => day && this.adapter.format(day, this.formats.display.dateInput));
    const key = from && to ? 'between' : from ? 'since' : to ? 'until' : 'all';
    return translate(`common.shownPeriod.${key}`, { from, to });
  });

  private readonly fromInput = viewChild('fromText', { read: MatInput });
  private readonly toInput = viewChild('toText', { read: MatInput });

  constructor() {
    for (const [end, field] of [['from', this.fromInput], ['to', this.toInput]] as const) {
      effect(() => {
        const matInput = field();
        if (matInput) {
          showInputError(matInput, this.refused[end]());
        }
      });
    }
  }

  protected changed(end: End, text: string): void {
    const typed = readTypedDay(text, this.adapter, this.formats);
    this.refused[end].set(typed === 'invalid');
    if (typed === 'invalid' || sameDay(typed, end === 'from' ? this.from() : this.to())) {
      return;
    }
    this.list().setFilter(end === 'from' ? this.fromName() : this.toName(), typed);
  }
}
