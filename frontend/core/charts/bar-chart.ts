import { ChangeDetectionStrategy, Component, ElementRef, computed, input, linkedSignal, signal, viewChild } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { BAR_MARGIN, BarSeries, barLayout, barTooltipLeft, columnTotals, seriesTotal, valueOf } from './bar-geometry';
import { listenToPlot, observeWidth, readOnFocus, readWithKeys } from './chart-reading';

/**
 * A stacked bar chart in plain SVG: a value axis from 0, one column a
 * category, a tooltip read with the pointer or the arrow keys, and a table
 * view of the same figures. The bars are laid out when the data or the
 * width change; inspecting a column only moves the highlight and the tooltip.
 */
@Component({
  selector: 'app-bar-chart',
  imports: [MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['./chart-frame.scss', './chart-plot.scss'],
  styles: `
    .plot-box {
      position: relative;
    }

    .baseline {
      stroke: var(--color-neutral-400);
      stroke-width: 1;
    }

    .highlight {
      fill: var(--color-surface-secondary);
    }

    .hit {
      fill: transparent;
    }

    .tooltip {
      transform: translate(-50%, -100%);
    }

    .tooltip-total {
      margin-top: var(--space-1);
      padding-top: var(--space-1);
      border-top: 1px solid var(--color-border);
    }
  `,
  template: `
    @let chart = layout();
    @if (chart.empty) {
      <p class="empty">{{ 'charts.empty' | transloco }}</p>
    } @else {
      <div class="chart-header">
        @if (multiSeries() && !showTable()) {
          <ul class="legend">
            @for (line of series(); track line.key; let s = $index) {
              <li>
                <span class="swatch" [style.background]="line.color"></span>
                <span>{{ line.label }}</span>
                <strong>{{ format()(seriesTotals()[s]) }}</strong>
              </li>
            }
          </ul>
        }
        <button mat-button type="button" class="view-toggle" (click)="showTable.set(!showTable())">
          <mat-icon>{{ showTable() ? 'bar_chart' : 'table_rows' }}</mat-icon>
          {{ (showTable() ? 'charts.showChart' : 'charts.showTable') | transloco }}
        </button>
      </div>
      @if (showTable()) {
        <div class="table-box">
          <table>
            <caption class="visually-hidden">{{ caption() }}</caption>
            <thead>
              <tr>
                <th scope="col">{{ 'charts.period' | transloco }}</th>
                @for (line of series(); track line.key) {
                  <th scope="col">{{ line.label }}</th>
                }
                @if (multiSeries()) {
                  <th scope="col">{{ 'charts.total' | transloco }}</th>
                }
              </tr>
            </thead>
            <tbody>
              @for (category of categories(); track $index; let i = $index) {
                <tr>
                  <th scope="row">{{ titleOf(i) }}</th>
                  @for (line of series(); track line.key) {
                    <td>{{ format()(value(line, i)) }}</td>
                  }
                  @if (multiSeries()) {
                    <td><strong>{{ format()(totals()[i]) }}</strong></td>
                  }
                </tr>
              }
            </tbody>
          </table>
        </div>
      } @else {
        <div class="plot-box">
          <svg #plot [attr.width]="width()" [attr.height]="chart.height" tabindex="0" role="img" [attr.aria-label]="caption()">
            @let index = active();
            @if (index !== null) {
              <rect
                class="highlight"
                rx="4"
                [attr.x]="chart.columns[index].bandX"
                [attr.y]="margin.top"
                [attr.width]="chart.band"
                [attr.height]="plotHeight()"
              />
            }
            @for (tick of chart.ticks; track $index) {
              <line class="grid" [attr.x1]="margin.left" [attr.x2]="width() - margin.right" [attr.y1]="chart.y(tick)" [attr.y2]="chart.y(tick)" />
              <text class="tick" [attr.x]="margin.left - 8" [attr.y]="chart.y(tick)" text-anchor="end" dominant-baseline="middle">
                {{ (axisFormat() ?? format())(tick) }}
              </text>
            }
            <line class="baseline" [attr.x1]="margin.left" [attr.x2]="width() - margin.right" [attr.y1]="chart.baseline" [attr.y2]="chart.baseline" />
            @for (column of chart.columns; track $index) {
              @for (segment of column.segments; track segment.key) {
                <path class="segment" [attr.d]="segment.path" [attr.fill]="segment.color" [attr.data-key]="segment.key" />
              }
            }
            @for (label of chart.labels; track label.index) {
              <text class="category" [attr.x]="label.x" [attr.y]="chart.height - 6" [attr.text-anchor]="label.anchor">{{ categories()[label.index] }}</text>
            }
            @for (column of chart.columns; track $index; let i = $index) {
              <rect class="hit" [attr.data-index]="i" [attr.x]="column.bandX" [attr.y]="margin.top" [attr.width]="chart.band" [attr.height]="plotHeight()" />
            }
          </svg>
          @if (index !== null) {
            @let column = chart.columns[index];
            <div class="tooltip" role="status" [style.left.px]="tooltipLeft(column.center)" [style.top.px]="column.top - 8">
              <div class="tooltip-title">{{ titleOf(index) }}</div>
              @for (line of series(); track line.key) {
                <div class="tooltip-row">
                  <span class="key" [style.background]="line.color"></span>
                  <span class="tooltip-value">{{ format()(value(line, index)) }}</span>
                  <span class="tooltip-label">{{ line.label }}</span>
                </div>
              }
              @if (multiSeries()) {
                <div class="tooltip-row tooltip-total">
                  <span class="tooltip-value">{{ format()(column.total) }}</span>
                  <span class="tooltip-label">{{ 'charts.total' | transloco }}</span>
                </div>
              }
            </div>
          }
        </div>
      }
    }
  `,
})
export class BarChart {
  readonly categories = input.required<readonly string[]>();
  /** Tooltip titles and table row headers; the category text where absent. */
  readonly categoryTitles = input<readonly string[] | null>(null);
  /** Bottom of the stack first. */
  readonly series = input.required<readonly BarSeries[]>();
  readonly format = input<(value: number) => string>((value) => String(value));
  /** The value axis's labels; `format` where absent. */
  readonly axisFormat = input<((value: number) => string) | null>(null);
  /** The least step between two labelled categories. */
  readonly labelEvery = input(1);
  readonly caption = input('');
  readonly plotHeight = input(180);
  /** Counts: graduations in whole numbers only. */
  readonly wholeSteps = input(false);

  /** The chart's own content width in whole pixels; 0 until measured. */
  readonly width = signal(0);
  /** The inspected category; cleared when new inputs no longer hold it. */
  readonly active = linkedSignal<number, number | null>({
    source: () => this.categories().length,
    computation: (count, previous) => (previous?.value != null && previous.value < count ? previous.value : null),
  });
  readonly showTable = signal(false);

  protected readonly margin = BAR_MARGIN;

  readonly layout = computed(() =>
    barLayout(this.categories(), this.series(), this.width(), this.plotHeight(), this.labelEvery(), this.wholeSteps()),
  );
  protected readonly multiSeries = computed(() => this.series().length > 1);
  protected readonly totals = computed(() => columnTotals(this.categories().length, this.series()));
  protected readonly seriesTotals = computed(() => this.series().map((line) => seriesTotal(line, this.categories().length)));

  private readonly plot = viewChild<ElementRef<SVGSVGElement>>('plot');

  constructor() {
    observeWidth(this.width);
    listenToPlot(this.plot, {
      pointerover: (event) => this.readColumn(event),
      pointerdown: (event) => this.readColumn(event),
      pointerleave: () => this.active.set(null),
      focus: () => readOnFocus(this.active, this.categories().length),
      blur: () => this.active.set(null),
      keydown: (event) => readWithKeys(event, this.active, this.categories().length),
    });
  }

  protected titleOf(index: number): string {
    return this.categoryTitles()?.[index] ?? this.categories()[index];
  }

  protected value(line: BarSeries, index: number): number {
    return valueOf(line.values[index]);
  }

  protected tooltipLeft(center: number): number {
    return barTooltipLeft(center, this.width());
  }

  /** The column whose band the pointer came onto; elsewhere (an axis label) the reading stays. */
  private readColumn(event: PointerEvent): void {
    const index = (event.target as Element).getAttribute('data-index');
    if (index !== null) {
      this.active.set(Number(index));
    }
  }
}
