import { formatDate } from '@angular/common';
import { ChangeDetectionStrategy, Component, LOCALE_ID, computed, inject, input } from '@angular/core';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { LineChart } from '../../../core/charts/line-chart';
import { VitalSign, trendCharts } from '../../data/hospitalization';

/** One trend chart a measured vital sign (blood pressure's two in one), from a stay's sets in any order. */
@Component({
  selector: 'app-vital-trends',
  imports: [LineChart, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: grid;
      grid-template-columns: repeat(auto-fill, minmax(320px, 1fr));
      gap: var(--space-4);
      margin-bottom: var(--space-4);
    }

    @media (max-width: 599.98px) {
      :host {
        grid-template-columns: minmax(0, 1fr);
      }
    }

    figure {
      min-width: 0;
      margin: 0;
      padding: var(--space-4);
      border: 1px solid var(--color-border);
      border-radius: 12px;
      background: var(--color-surface);
    }

    figcaption {
      display: flex;
      flex-wrap: wrap;
      align-items: baseline;
      gap: var(--space-1) var(--space-3);
      margin-bottom: var(--space-6);
    }

    .title {
      font-weight: var(--font-weight-semibold);
    }

    .unit {
      font-size: 0.75rem;
      color: var(--color-text-secondary);
    }

    .legend {
      display: flex;
      gap: var(--space-3);
      margin-left: auto;
      font-size: 0.75rem;
      color: var(--color-text-secondary);
    }

    .swatch {
      display: inline-block;
      width: 8px;
      height: 8px;
      margin-right: var(--space-1);
      border-radius: 1.5px;
    }

    .swatch.circle {
      border-radius: 50%;
    }
  `,
  template: `
    @for (chart of charts(); track chart.id) {
      <figure [class]="'trend trend-' + chart.id">
        <figcaption>
          <span class="title">{{ 'hospitalization.trends.' + chart.id | transloco }}</span>
          <span class="unit">{{ chart.unit }}</span>
          @if (chart.series.length === 2) {
            <span class="legend">
              @for (line of chart.series; track line.key) {
                <span><span class="swatch" [class.circle]="line.shape === 'circle'" [style.background]="line.color"></span>{{ line.label }}</span>
              }
            </span>
          }
        </figcaption>
        <app-line-chart
          [times]="chart.times"
          [series]="chart.series"
          [format]="formatValue"
          [timeFormat]="formatTime"
          [caption]="('hospitalization.trends.' + chart.id | transloco) + ' (' + chart.unit + ')'"
        />
      </figure>
    }
  `,
})
export class VitalTrends {
  readonly vitals = input.required<readonly VitalSign[]>();

  private readonly locale = inject(LOCALE_ID);
  private readonly numbers = new Intl.NumberFormat(this.locale, { maximumFractionDigits: 1 });

  readonly charts = computed(() => trendCharts(this.vitals(), (key) => translate(key)));

  readonly formatValue = (value: number): string => this.numbers.format(value);
  readonly formatTime = (time: string): string => formatDate(time, 'd MMM HH:mm', this.locale);
}
