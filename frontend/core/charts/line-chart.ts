import { ChangeDetectionStrategy, Component, ElementRef, computed, input, signal, viewChild } from '@angular/core';

import { listenToPlot, observeWidth, readOnFocus, readWithKeys } from './chart-reading';

import {
  CHART_MARGIN,
  LineSeries,
  chartLayout,
  markerPath,
  nearestIndex,
  tooltipLeft,
  valueRange,
} from './line-geometry';

const EM_DASH = '\u2014';

/**
 * A line chart of values over time, in plain SVG: value graduations, first,
 * middle and last times, one line a series with a marker at each point
 * where the points stand a marker apart (`markersFit`), a label at each
 * line's end when there are several, and a tooltip read with the pointer or
 * the arrow keys. Coordinates are computed when the data or the width
 * change; moving the pointer only moves the crosshair and the tooltip.
 */
@Component({
  selector: 'app-line-chart',
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: './chart-plot.scss',
  styles: `
    :host {
      display: block;
      position: relative;
      min-width: 0;
    }

    svg {
      /* A layer of its own, kept while the overlay changes. */
      will-change: transform;
    }

    /* The pointer is read against the plot itself, whatever it is over. */
    .plot * {
      pointer-events: none;
    }

    svg.overlay {
      position: absolute;
      top: 0;
      left: 0;
      pointer-events: none;
    }

    .crosshair {
      stroke: var(--color-neutral-500);
      stroke-width: 1;
      stroke-dasharray: 3 3;
    }

    .line {
      fill: none;
      stroke-width: 2;
      stroke-linejoin: round;
      stroke-linecap: round;
    }

    .markers {
      stroke: var(--color-surface);
      stroke-width: 2;
    }

    .markers.active {
      stroke: var(--color-text-primary);
    }

    .tooltip {
      bottom: 100%;
      transform: translateX(-50%);
    }
  `,
  template: `
    @if (layout(); as chart) {
      <svg #plot class="plot" [attr.width]="width()" [attr.height]="chart.height" tabindex="0" role="img" [attr.aria-label]="caption()">
        @for (tick of chart.ticks; track $index) {
          <line class="grid" [attr.x1]="margin.left" [attr.x2]="width() - margin.right" [attr.y1]="chart.y(tick)" [attr.y2]="chart.y(tick)" />
          <text class="tick" [attr.x]="margin.left - 8" [attr.y]="chart.y(tick)" text-anchor="end" dominant-baseline="middle">
            {{ format()(tick) }}
          </text>
        }
        @for (time of chart.timeTicks; track time.index) {
          <text class="time" [attr.x]="chart.xs[time.index]" [attr.y]="chart.height - 6" [attr.text-anchor]="time.anchor">
            {{ timeFormat()(times()[time.index]) }}
          </text>
        }
        @for (line of drawn(); track $index) {
          <g class="series" [attr.data-key]="line.key">
            <path class="line" [attr.d]="line.path" [attr.stroke]="line.color" />
            @if (line.markers) {
              <path class="markers" [attr.d]="line.markers" [attr.fill]="line.color" />
            }
            @if (directLabels()) {
              <text class="end-label" [attr.x]="line.last.x + 8" [attr.y]="line.last.y" dominant-baseline="middle">{{ line.endLabel }}</text>
            }
          </g>
        }
      </svg>
      <!-- What the pointer or the keys move, drawn apart: thousands of markers are not painted again on each move. -->
      <svg class="overlay" aria-hidden="true" [attr.width]="width()" [attr.height]="chart.height">
        @let index = active();
        @if (index !== null) {
          <line
            class="crosshair"
            [attr.x1]="chart.xs[index]"
            [attr.x2]="chart.xs[index]"
            [attr.y1]="margin.top"
            [attr.y2]="margin.top + plotHeight()"
          />
          @for (marker of activeMarkers(); track $index) {
            @if (marker) {
              <path class="markers active" [attr.d]="marker.path" [attr.fill]="marker.color" />
            }
          }
        }
      </svg>
      @let reading = active();
      @if (reading !== null) {
        <div class="tooltip" role="status" [style.left.px]="tooltipLeft()">
          <div class="tooltip-title tooltip-time">{{ timeFormat()(times()[reading]) }}</div>
          @for (line of series(); track $index) {
            <div class="tooltip-row">
              <span class="key" [style.background]="line.color"></span>
              <span class="tooltip-value">{{ valueAt(line, reading) }}</span>
              <span class="tooltip-label">{{ line.label }}</span>
            </div>
          }
        </div>
      }
    } @else if (!isEmpty()) {
      <!-- The room the chart will take once its width is known, so that nothing below it moves then. -->
      <div [style.height.px]="plotHeight() + margin.top + margin.bottom"></div>
    }
  `,
})
export class LineChart {
  readonly times = input.required<readonly string[]>();
  readonly series = input.required<readonly LineSeries[]>();
  readonly format = input<(value: number) => string>((value) => String(value));
  readonly timeFormat = input<(time: string) => string>((time) => time);
  readonly caption = input('');
  readonly plotHeight = input(120);

  /** The chart's own content width in whole pixels; 0 until measured. */
  readonly width = signal(0);
  /** The index read by the pointer or the keyboard. */
  readonly active = signal<number | null>(null);

  protected readonly margin = CHART_MARGIN;

  /** Whether the width is known; until it is, thousands of points would be placed only to be placed again. */
  private readonly sized = observeWidth(this.width);

  /** Null while there is no value to draw (nothing at all is drawn then), and until the width is known. */
  readonly layout = computed(() =>
    this.sized() ? chartLayout(this.times(), this.series(), this.width(), this.plotHeight(), 1 / (globalThis.devicePixelRatio || 1)) : null,
  );
  protected readonly isEmpty = computed(() => valueRange(this.series()) === null);

  protected readonly directLabels = computed(() => this.series().length > 1);

  /** The series that have a point: one without a value has no line, marker or end label. */
  protected readonly drawn = computed(() =>
    (this.layout()?.plotted ?? [])
      .filter((plotted) => plotted.last !== null)
      .map((plotted) => ({
        key: plotted.series.key,
        color: plotted.series.color,
        path: plotted.path,
        markers: plotted.marked ? markerPath(plotted.shown, plotted.series.shape) : null,
        last: plotted.last!,
        endLabel: plotted.series.shortLabel ?? plotted.series.label,
        points: plotted.points,
        shape: plotted.series.shape,
      })),
  );

  /** The markers at the active index, outlined apart; the others are left as drawn. */
  protected readonly activeMarkers = computed(() => {
    const index = this.active();
    return this.drawn().map((line) => {
      if (index === null) {
        return null;
      }
      const point = line.points.find((candidate) => candidate.index === index);
      return point ? { path: markerPath([point], line.shape), color: line.color } : null;
    });
  });

  protected readonly tooltipLeft = computed(() => tooltipLeft(this.layout()?.xs ?? [], this.active(), this.width()));

  private readonly plot = viewChild<ElementRef<SVGSVGElement>>('plot');

  constructor() {
    listenToPlot(this.plot, {
      pointermove: (event) => this.readAt(event.offsetX),
      pointerdown: (event) => this.readAt(event.offsetX),
      pointerleave: () => this.active.set(null),
      focus: () => readOnFocus(this.active, this.times().length),
      blur: () => this.active.set(null),
      keydown: (event) => readWithKeys(event, this.active, this.times().length),
    });
  }

  valueAt(line: LineSeries, index: number): string {
    const value = line.values[index];
    return value === null || value === undefined || !Number.isFinite(value) ? EM_DASH : this.format()(value);
  }

  /** The point nearest to `left`, the pointer's distance from the plot's left edge, among the positions already laid out. */
  private readAt(left: number): void {
    this.active.set(nearestIndex(this.layout()?.xs ?? [], left));
  }
}
