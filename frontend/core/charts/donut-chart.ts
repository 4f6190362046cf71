import { ChangeDetectionStrategy, Component, computed, inject, input, linkedSignal, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { LanguageService } from '../language/language.service';
import {
  DONUT_ACTIVE_STROKE,
  DONUT_CENTER,
  DONUT_RADIUS,
  DONUT_SIZE,
  DONUT_STROKE,
  DonutSegment,
  donutShare,
  donutSlices,
  donutTotal,
} from './donut-geometry';

/**
 * A donut in plain SVG with a legend beside it: the centre reads the
 * inspected slice (its value, label and share) or the chart's own figure,
 * and a table view gives the same figures.
 */
@Component({
  selector: 'app-donut-chart',
  imports: [MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: './chart-frame.scss',
  styles: `
    .donut-body {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: var(--space-4);
    }

    .donut {
      position: relative;
      flex: none;
      width: 184px;
      height: 184px;
    }

    svg {
      display: block;
    }

    .track {
      fill: none;
      stroke: var(--color-surface-secondary);
    }

    .slice {
      fill: none;
      transition:
        stroke-width 0.12s,
        opacity 0.12s;
    }

    .slice.dimmed {
      opacity: 0.45;
    }

    .centre {
      position: absolute;
      inset: 0;
      display: flex;
      flex-direction: column;
      align-items: center;
      justify-content: center;
      padding: 0 36px;
      text-align: center;
      pointer-events: none;
    }

    .centre-value {
      font-size: 1.0625rem;
      font-weight: 700;
      font-variant-numeric: tabular-nums;
    }

    .centre-label {
      font-size: 0.75rem;
      color: var(--color-text-secondary);
    }

    .donut-legend {
      flex: 1;
      min-width: 200px;
      margin: 0;
      padding: 0;
      list-style: none;
    }

    .donut-legend li {
      display: flex;
      align-items: center;
      gap: var(--space-2);
      padding: var(--space-1) var(--space-2);
      border-radius: 6px;
      font-size: 0.875rem;
      cursor: default;
    }

    .donut-legend li.active {
      background: var(--color-surface-secondary);
    }

    .donut-legend li:focus-visible {
      outline: 2px solid var(--color-primary);
    }

    .legend-text {
      display: flex;
      flex: 1;
      flex-direction: column;
      min-width: 0;
    }

    .legend-detail,
    .legend-share {
      font-size: 0.75rem;
      color: var(--color-text-secondary);
    }

    .legend-figures {
      display: flex;
      flex-direction: column;
      align-items: flex-end;
      font-variant-numeric: tabular-nums;
    }

    .legend-value {
      font-weight: var(--font-weight-semibold);
    }

    .note {
      margin: var(--space-2) 0 0;
      font-size: 0.875rem;
    }
  `,
  template: `
    @if (total() === 0) {
      <p class="empty">{{ 'charts.empty' | transloco }}</p>
    } @else {
      <div class="chart-header">
        <button mat-button type="button" class="view-toggle" (click)="showTable.set(!showTable())">
          <mat-icon>{{ showTable() ? 'donut_large' : 'table_rows' }}</mat-icon>
          {{ (showTable() ? 'charts.showChart' : 'charts.showTable') | transloco }}
        </button>
      </div>
      @if (showTable()) {
        <div class="table-box">
          <table>
            <caption class="visually-hidden">{{ caption() }}</caption>
            <thead>
              <tr>
                <th scope="col">{{ 'charts.category' | transloco }}</th>
                <th scope="col">{{ 'charts.value' | transloco }}</th>
                <th scope="col">{{ 'charts.share' | transloco }}</th>
                <th scope="col">{{ 'charts.detail' | transloco }}</th>
              </tr>
            </thead>
            <tbody>
              @for (segment of segments(); track segment.key) {
                <tr>
                  <th scope="row">{{ segment.label }}</th>
                  <td>{{ format()(segment.value) }}</td>
                  <td>{{ shareText(segment) }}</td>
                  <td>{{ segment.detail ?? '' }}</td>
                </tr>
              }
            </tbody>
          </table>
        </div>
        @if (centerLabel()) {
          <p class="note">{{ centerLabel() }} : <strong>{{ centerValue() }}</strong></p>
        }
      } @else {
        <div class="donut-body">
          <div class="donut" (pointerleave)="active.set(null)">
            <svg [attr.viewBox]="viewBox" [attr.width]="size" [attr.height]="size" role="img" [attr.aria-label]="caption()">
              <circle class="track" [attr.cx]="center" [attr.cy]="center" [attr.r]="radius" [attr.stroke-width]="stroke" />
              @for (slice of slices(); track slice.segment.key) {
                @let key = slice.segment.key;
                @if (slice.path === null) {
                  <circle
                    class="slice"
                    [class.dimmed]="active() !== null && active() !== key"
                    [attr.data-key]="key"
                    [attr.cx]="center"
                    [attr.cy]="center"
                    [attr.r]="radius"
                    [attr.stroke]="slice.segment.color"
                    [attr.stroke-width]="active() === key ? activeStroke : stroke"
                    (pointerenter)="active.set(key)"
                    (pointerdown)="active.set(key)"
                  />
                } @else {
                  <path
                    class="slice"
                    [class.dimmed]="active() !== null && active() !== key"
                    [attr.data-key]="key"
                    [attr.d]="slice.path"
                    [attr.stroke]="slice.segment.color"
                    [attr.stroke-width]="active() === key ? activeStroke : stroke"
                    (pointerenter)="active.set(key)"
                    (pointerdown)="active.set(key)"
                  />
                }
              }
            </svg>
            <div class="centre" aria-live="polite">
              @if (activeSegment(); as segment) {
                <span class="centre-value">{{ format()(segment.value) }}</span>
                <span class="centre-label">{{ segment.label }} · {{ shareText(segment) }}</span>
              } @else {
                <span class="centre-value">{{ centerValue() }}</span>
                <span class="centre-label">{{ centerLabel() }}</span>
              }
            </div>
          </div>
          <ul class="donut-legend">
            @for (segment of segments(); track segment.key) {
              <li
                tabindex="0"
                [class.active]="active() === segment.key"
                [attr.data-key]="segment.key"
                (mouseenter)="active.set(segment.key)"
                (focus)="active.set(segment.key)"
                (mouseleave)="active.set(null)"
                (blur)="active.set(null)"
              >
                <span class="swatch" [style.background]="segment.color"></span>
                <span class="legend-text">
                  <span class="legend-label">{{ segment.label }}</span>
                  @if (segment.detail) {
                    <span class="legend-detail">{{ segment.detail }}</span>
                  }
                </span>
                <span class="legend-figures">
                  <span class="legend-value">{{ format()(segment.value) }}</span>
                  <span class="legend-share">{{ shareText(segment) }}</span>
                </span>
              </li>
            }
          </ul>
        </div>
      }
    }
  `,
})
export class DonutChart {
  readonly segments = input.required<readonly DonutSegment[]>();
  readonly format = input<(value: number) => string>((value) => String(value));
  readonly centerLabel = input('');
  readonly centerValue = input('');
  readonly caption = input('');

  /** The inspected segment's key; cleared when new inputs no longer hold it. */
  readonly active = linkedSignal<readonly DonutSegment[], string | null>({
    source: () => this.segments(),
    computation: (segments, previous) =>
      previous?.value != null && segments.some((segment) => segment.key === previous.value) ? previous.value : null,
  });
  readonly showTable = signal(false);

  protected readonly size = DONUT_SIZE;
  protected readonly viewBox = `0 0 ${DONUT_SIZE} ${DONUT_SIZE}`;
  protected readonly center = DONUT_CENTER;
  protected readonly radius = DONUT_RADIUS;
  protected readonly stroke = DONUT_STROKE;
  protected readonly activeStroke = DONUT_ACTIVE_STROKE;

  protected readonly total = computed(() => donutTotal(this.segments()));
  protected readonly slices = computed(() => donutSlices(this.segments()));
  protected readonly activeSegment = computed(() => this.segments().find((segment) => segment.key === this.active()) ?? null);

  private readonly percent = new Intl.NumberFormat(inject(LanguageService).current(), { style: 'percent', maximumFractionDigits: 0 });

  protected shareText(segment: DonutSegment): string {
    return this.percent.format(donutShare(segment.value, this.total()));
  }
}
