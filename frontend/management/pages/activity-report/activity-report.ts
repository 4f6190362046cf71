import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { toIsoDate } from '../../../core/dates/iso-date';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { dateFieldError } from '../../../core/forms/submit-form';
import { toApiError } from '../../../core/http/api-error';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ReportsService } from '../../data/reports.service';

interface ReportPeriod {
  from: Date | null;
  to: Date | null;
}

/** What the page's one action works on, for its busy state. */
const REPORT = 'report';

/** The activity report over a chosen period, opened in the PDF viewer. */
@Component({
  selector: 'app-activity-report',
  imports: [
    BusyButton,
    DateText,
    FieldErrorState,
    FormField,
    MatButtonModule,
    MatCardModule,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PickerLimits,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
      max-width: 560px;
      margin: 0 auto;
    }
    h1 {
      margin: 0 0 var(--space-4);
      font-size: 1.5rem;
      font-weight: var(--font-weight-semibold);
    }
    :host .mat-mdc-card {
      padding: var(--space-6);
    }
    .hint {
      margin: 0 0 var(--space-4);
      color: var(--color-text-secondary);
    }
    .dates {
      display: flex;
      gap: var(--space-3);
      > mat-form-field {
        flex: 1 1 0;
        min-width: 0;
      }
    }
    .error {
      margin: 0 0 var(--space-3);
      color: var(--color-error);
    }
  `,
  template: `
    <h1>{{ 'reports.title' | transloco }}</h1>
    <mat-card appearance="outlined">
      <p class="hint">{{ 'reports.hint' | transloco }}</p>
      <div class="dates">
        <mat-form-field appearance="outline" class="date-from">
          <mat-label>{{ 'common.fields.from' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="off"
            [matDatepicker]="fromPicker"
            [pickerMax]="today"
            [formField]="form.from"
            [appFieldErrorState]="form.from"
          />
          <mat-datepicker-toggle matIconSuffix [for]="fromPicker" />
          <mat-datepicker #fromPicker />
          <mat-error>{{ dateFieldError(form.from) }}</mat-error>
        </mat-form-field>
        <mat-form-field appearance="outline" class="date-to">
          <mat-label>{{ 'common.fields.to' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="off"
            [matDatepicker]="toPicker"
            [pickerMax]="today"
            [formField]="form.to"
            [appFieldErrorState]="form.to"
          />
          <mat-datepicker-toggle matIconSuffix [for]="toPicker" />
          <mat-datepicker #toPicker />
          <mat-error>{{ dateFieldError(form.to) }}</mat-error>
        </mat-form-field>
      </div>
      @if (error(); as text) {
        <p class="error" role="alert">{{ text }}</p>
      }
      <button
        mat-flat-button
        type="button"
        class="generate"
        [disabled]="generating()"
        [appBusy]="generating()"
        (click)="generate()"
      >
        <mat-icon>picture_as_pdf</mat-icon>
        {{ 'reports.generate' | transloco }}
      </button>
    </mat-card>
  `,
})
export class ActivityReport {
  private readonly reports = inject(ReportsService);

  /** No day after the one the page was opened on, picked or typed. */
  protected readonly today = new Date();
  protected readonly period = signal<ReportPeriod>({ from: null, to: null });
  protected readonly form = form(this.period, (path) => {
    for (const day of [path.from, path.to]) {
      // Without a message of its own: the field shows its "invalid date" line.
      validate(day, ({ value }) => {
        const chosen = value();
        return chosen !== null && toIsoDate(chosen) > toIsoDate(this.today) ? { kind: 'afterToday' } : undefined;
      });
    }
  });
  private readonly busy = new BusyActions();
  protected readonly generating = computed(() => this.busy.isBusy(REPORT));
  protected readonly error = signal<string | null>(null);
  protected readonly dateFieldError = dateFieldError;

  /**
   * The dates go as chosen, in any order: the server judges the period. A
   * press while the report is on its way sends nothing more.
   */
  protected generate(): void {
    this.form.from().markAsTouched();
    this.form.to().markAsTouched();
    this.error.set(null);
    if (this.form().invalid()) {
      return;
    }
    const { from, to } = this.period();
    this.busy.run(REPORT, 'generate', () => this.reports.downloadActivityReport(from, to), {
      next: (bytes) => void this.reports.openPdf(bytes),
      error: (failure: unknown) => this.error.set(toApiError(failure, translate('reports.error')).message),
    });
  }
}
