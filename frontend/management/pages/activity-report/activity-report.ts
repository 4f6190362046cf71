import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { finalize } from 'rxjs';

import { toApiError } from '../../../core/http/api-error';
import { ReportsService } from '../../data/reports.service';

/** The activity report over a chosen period, opened in the PDF viewer. */
@Component({
  selector: 'app-activity-report',
  imports: [
    MatButtonModule,
    MatCardModule,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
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
    .generate mat-spinner {
      display: inline-block;
      margin-right: var(--space-2);
    }
  `,
  template: `
    <h1>{{ 'reports.title' | transloco }}</h1>
    <mat-card appearance="outlined">
      <p class="hint">{{ 'reports.hint' | transloco }}</p>
      <div class="dates">
        <mat-form-field appearance="outline" class="date-from">
          <mat-label>{{ 'common.fields.from' | transloco }}</mat-label>
          <input matInput autocomplete="off" [matDatepicker]="fromPicker" [max]="today" [value]="dateFrom()" (dateChange)="dateFrom.set($event.value)" />
          <mat-datepicker-toggle matIconSuffix [for]="fromPicker" />
          <mat-datepicker #fromPicker />
        </mat-form-field>
        <mat-form-field appearance="outline" class="date-to">
          <mat-label>{{ 'common.fields.to' | transloco }}</mat-label>
          <input matInput autocomplete="off" [matDatepicker]="toPicker" [max]="today" [value]="dateTo()" (dateChange)="dateTo.set($event.value)" />
          <mat-datepicker-toggle matIconSuffix [for]="toPicker" />
          <mat-datepicker #toPicker />
        </mat-form-field>
      </div>
      @if (error(); as text) {
        <p class="error" role="alert">{{ text }}</p>
      }
      <button mat-flat-button type="button" class="generate" [disabled]="loading()" (click)="generate()">
        @if (loading()) {
          <mat-spinner diameter="20" />
        } @else {
          <mat-icon>picture_as_pdf</mat-icon>
        }
        {{ 'reports.generate' | transloco }}
      </button>
    </mat-card>
  `,
})
export class ActivityReport {
  private readonly reports = inject(ReportsService);

  /** No day after the one the page was opened on. */
  protected readonly today = new Date();
  protected readonly dateFrom = signal<Date | null>(null);
  protected readonly dateTo = signal<Date | null>(null);
  protected readonly loading = signal(false);
  protected readonly error = signal<string | null>(null);

  /** The dates go as chosen, in any order: the server judges the period. */
  protected generate(): void {
    if (this.loading()) {
      return;
    }
    this.loading.set(true);
    this.error.set(null);
    this.reports
      .downloadActivityReport(this.dateFrom(), this.dateTo())
      .pipe(finalize(() => this.loading.set(false)))
      .subscribe({
        next: (bytes) => void this.reports.openPdf(bytes),
        error: (failure: unknown) => this.error.set(toApiError(failure, translate('reports.error')).message),
      });
  }
}
