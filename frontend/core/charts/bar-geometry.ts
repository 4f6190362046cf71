import { axisTicksFromZero, countTicksFromZero } from './axis-ticks';

/** Room around the plot for the value labels (left) and the category labels (bottom). */
export const BAR_MARGIN = { top: 12, right: 8, bottom: 26, left: 48 } as const;
export const MAX_BAR_WIDTH = 24;
/** The share of its band a bar takes. */
export const BAR_FILL = 0.6;
export const MIN_BAR_WIDTH = 2;
/** Between two stacked segments, taken from the upper one. */
export const SEGMENT_GAP = 2;
export const TOP_RADIUS = 4;
/** Estimated width of one character of a category label, and the room around a label. */
export const LABEL_CHAR_WIDTH = 6.5;
export const LABEL_SPACING = 12;
/** How far inside the chart the tooltip's centre stays. */
export const BAR_TOOLTIP_INSET = 90;

/** One stacked series: bottom of the stack first. */
export interface BarSeries {
  key: string;
  label: string;
  color: string;
  /** One number for each category, in category order. */
  values: readonly number[];
}

export interface BarSegment {
  key: string;
  color: string;
  path: string;
  top: number;
  bottom: number;
}

export interface BarColumn {
  /** Left edge of the category's band. */
  bandX: number;
  center: number;
  /** The stack's top; the baseline when nothing is drawn. */
  top: number;
  total: number;
  segments: BarSegment[];
}

/** A category's label under the plot: where it stands, and which of its ends stands there. */
export interface CategoryLabel {
  index: number;
  x: number;
  anchor: 'start' | 'middle' | 'end';
}

export interface BarLayout {
  height: number;
  empty: boolean;
  ticks: number[];
  band: number;
  bar: number;
  baseline: number;
  columns: BarColumn[];
  /** The categories labelled under the plot, in order. */
  labels: CategoryLabel[];
  y: (value: number) => number;
}

/** A value to add up: missing or unreadable (an amount that is no number) counts 0. */
export function valueOf(value: number | null | undefined): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** Each category's sum over all series. */
export function columnTotals(count: number, series: readonly BarSeries[]): number[] {
  const totals = new Array<number>(count).fill(0);
  for (const line of series) {
    for (let index = 0; index < count; index++) {
      totals[index] += valueOf(line.values[index]);
    }
  }
  return totals;
}

/** One series' sum over all categories. */
export function seriesTotal(line: BarSeries, count: number): number {
  let total = 0;
  for (let index = 0; index < count; index++) {
    total += valueOf(line.values[index]);
  }
  return total;
}

/** The room a label of `length` characters takes under the plot, its spacing included. */
function labelRoom(length: number): number {
  return length * LABEL_CHAR_WIDTH + LABEL_SPACING;
}

/**
 * The step between labelled categories: enough room for the longest label,
 * never below `labelEvery`. A long period can make bands narrower than a
 * pixel (a year of days on a handset), and its labels still need their room:
 * only a band of no width, before the chart is measured, counts as 1 px.
 */
export function labelStep(categories: readonly string[], band: number, labelEvery: number): number {
  let longest = 1;
  for (const category of categories) {
    longest = Math.max(longest, category.length);
  }
  return Math.max(labelEvery, Math.ceil(labelRoom(longest) / (band > 0 ? band : 1)), 1);
}

/**
 * A label centred on its column, unless its room would pass an edge of the
 * chart: then it ends at that edge. The last column's centre stands only half
 * a band and the right margin inside the chart, less than half a date's
 * width on a month of days; a label centred there ran past the drawing,
 * which Chromium paints on but WebKitGTK clips at the drawing's rounded box.
 */
function categoryLabel(index: number, text: string, center: number, width: number): CategoryLabel {
  const half = labelRoom(text.length) / 2;
  if (center + half > width) return { index, x: width, anchor: 'end' };
  if (center - half < 0) return { index, x: 0, anchor: 'start' };
  return { index, x: center, anchor: 'middle' };
}

/** Counted back from the last category, which is always labelled. */
export function labelledIndices(count: number, step: number): number[] {
  const indices: number[] = [];
  for (let index = count - 1; index >= 0; index -= step) {
    indices.unshift(index);
  }
  return indices;
}

/** A segment from its bottom-left corner up, across the top and down; the highest of a column rounds its top corners. */
export function segmentPath(x: number, width: number, top: number, bottom: number, rounded: boolean): string {
  const right = x + width;
  if (!rounded) {
    return `M${x},${bottom} V${top} H${right} V${bottom} Z`;
  }
  const r = Math.min(TOP_RADIUS, bottom - top, width / 2);
  return `M${x},${bottom} V${top + r} Q${x},${top} ${x + r},${top} H${right - r} Q${right},${top} ${right},${top + r} V${bottom} Z`;
}

/** The tooltip's centre: on the column, kept 90 px inside either side. */
export function barTooltipLeft(center: number, width: number): number {
  return Math.min(Math.max(center, BAR_TOOLTIP_INSET), Math.max(width - BAR_TOOLTIP_INSET, BAR_TOOLTIP_INSET));
}

/** Everything the chart draws, computed once per change of its inputs or width, never per pointer move. */
export function barLayout(
  categories: readonly string[],
  series: readonly BarSeries[],
  width: number,
  plotHeight: number,
  labelEvery = 1,
  wholeSteps = false,
): BarLayout {
  const count = categories.length;
  const totals = columnTotals(count, series);
  let largest = 0;
  for (const total of totals) {
    largest = Math.max(largest, total);
  }
  const empty = totals.every((total) => total === 0);
  const ticks = wholeSteps ? countTicksFromZero(largest) : axisTicksFromZero(largest);
  const top = ticks[ticks.length - 1];
  const y = (value: number) => BAR_MARGIN.top + plotHeight - (value / top) * plotHeight;
  const baseline = y(0);
  const band = count === 0 ? 0 : Math.max(width - BAR_MARGIN.left - BAR_MARGIN.right, 0) / count;
  const bar = Math.max(MIN_BAR_WIDTH, Math.min(MAX_BAR_WIDTH, BAR_FILL * band));

  const columns: BarColumn[] = [];
  for (let index = 0; index < count; index++) {
    const bandX = BAR_MARGIN.left + band * index;
    const x = bandX + (band - bar) / 2;
    const segments: BarSegment[] = [];
    let previousTop = baseline;
    for (const line of series) {
      const value = valueOf(line.values[index]);
      if (value <= 0) {
        continue;
      }
      const height = (value / top) * plotHeight;
      const bottom = segments.length === 0 ? baseline : previousTop - SEGMENT_GAP;
      // At least 1 px tall; the gap comes out of this, the upper, segment.
      const segmentTop = Math.min(previousTop - height, bottom - 1);
      segments.push({ key: line.key, color: line.color, path: '', top: segmentTop, bottom });
      previousTop = segmentTop;
    }
    segments.forEach((segment, k) => {
      segment.path = segmentPath(x, bar, segment.top, segment.bottom, k === segments.length - 1);
    });
    columns.push({ bandX, center: x + bar / 2, top: previousTop, total: totals[index], segments });
  }

  return {
    height: plotHeight + BAR_MARGIN.top + BAR_MARGIN.bottom,
    empty,
    ticks,
    band,
    bar,
    baseline,
    columns,
    labels: labelledIndices(count, labelStep(categories, band, labelEvery)).map((index) =>
      categoryLabel(index, categories[index], columns[index].center, width),
    ),
    y,
  };
}
