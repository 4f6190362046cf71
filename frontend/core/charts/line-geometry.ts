import { axisTicks } from './axis-ticks';

/** Room around the plot for the value labels (left), the line-end labels (right) and the time labels (bottom). */
export const CHART_MARGIN = { top: 12, right: 44, bottom: 24, left: 44 } as const;

/** How far from a point the pointer may be and still read it. */
export const POINTER_REACH_PX = 40;

/** How far inside the chart the tooltip's centre stays, so that it is never cut at an edge. */
export const TOOLTIP_INSET_PX = 80;

/** A marker's width with its outline: an 8 px shape, its 2 px outline half outside it. */
export const MARKER_SPAN_PX = 10;

/** Above this width the time axis has room for a middle label. */
export const MIDDLE_LABEL_MIN_WIDTH = 420;

export type MarkerShape = 'circle' | 'square';

/** One line of a chart: a value, or null where it has none, for each of the chart's times. */
export interface LineSeries {
  key: string;
  /** Tooltip and legend. */
  label: string;
  /** At the line's end; the label when absent. */
  shortLabel?: string;
  color: string;
  shape: MarkerShape;
  values: readonly (number | null)[];
}

/** The look of a chart's first and second series. */
export const SERIES_STYLES: readonly { color: string; shape: MarkerShape }[] = [
  { color: 'var(--chart-blue)', shape: 'circle' },
  { color: 'var(--chart-teal)', shape: 'square' },
];

export interface PlotPoint {
  index: number;
  x: number;
  y: number;
}

export interface PlottedSeries {
  series: LineSeries;
  /** Every value's point: what the pointer and the keys read. */
  points: PlotPoint[];
  /** The points drawn, line and markers: those the chart's pixels can show (`pixelPoints`). */
  shown: PlotPoint[];
  path: string;
  /** Whether each shown point has its marker (`markersFit`); else the line is drawn alone. */
  marked: boolean;
  /** Null for a series without a value: it draws nothing, not even its end label. */
  last: PlotPoint | null;
}

export interface TimeTick {
  index: number;
  anchor: 'start' | 'middle' | 'end';
}

/** A value to draw: a missing or unreadable one is a gap in the line, never 0. */
export function isValue(value: number | null | undefined): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** The smallest and the largest value of every series, or null when none has a value; no spreading of long lists. */
export function valueRange(series: readonly LineSeries[]): { min: number; max: number } | null {
  let min = Infinity;
  let max = -Infinity;
  for (const line of series) {
    for (const value of line.values) {
      if (isValue(value)) {
        if (value < min) min = value;
        if (value > max) max = value;
      }
    }
  }
  return min <= max ? { min, max } : null;
}

/** The y of a value: the first tick at the plot's bottom, the last at its top. */
export function yOf(value: number, ticks: readonly number[], plotHeight: number): number {
  const first = ticks[0];
  const span = ticks[ticks.length - 1] - first || 1;
  return CHART_MARGIN.top + plotHeight - ((value - first) / span) * plotHeight;
}

/** The x of every time; all in the middle when they are all the same moment. */
export function xPositions(stamps: readonly number[], width: number): number[] {
  let first = Infinity;
  let last = -Infinity;
  for (const stamp of stamps) {
    if (stamp < first) first = stamp;
    if (stamp > last) last = stamp;
  }
  const plotWidth = Math.max(width - CHART_MARGIN.left - CHART_MARGIN.right, 0);
  return stamps.map((stamp) =>
    last === first ? CHART_MARGIN.left + plotWidth / 2 : CHART_MARGIN.left + ((stamp - first) / (last - first)) * plotWidth,
  );
}

/**
 * A coordinate as drawn: to a hundredth of a pixel, finer than any screen
 * shows, so that thousands of points make paths a third as long to write and
 * for the browser to read.
 */
export function pathCoordinate(coordinate: number): number {
  return Math.round(coordinate * 100) / 100;
}

/**
 * The points of a line that a screen can tell apart, where `pixel` is the
 * width of one of its pixels: of consecutive points that fall in one pixel
 * column, the first, the highest, the lowest and the last, in their order.
 * The line through them covers the same pixels as the line through all of
 * them (no peak or trough is lost, and it enters and leaves each column
 * where it did), and markers at them alone span the band that the many
 * 8 px markers piled on that one pixel would: a long stay's thousands of
 * points cost what a chart's few hundred columns do. Points a pixel or more
 * apart are all kept.
 */
export function pixelPoints(points: readonly PlotPoint[], pixel = 1): PlotPoint[] {
  const kept: PlotPoint[] = [];
  let start = 0;
  while (start < points.length) {
    const column = Math.floor(points[start].x / pixel);
    let top = start;
    let bottom = start;
    let end = start + 1;
    for (; end < points.length && Math.floor(points[end].x / pixel) === column; end++) {
      if (points[end].y < points[top].y) top = end;
      if (points[end].y > points[bottom].y) bottom = end;
    }
    let previous = -1;
    for (const index of [start, Math.min(top, bottom), Math.max(top, bottom), end - 1]) {
      if (index > previous) {
        kept.push(points[index]);
        previous = index;
      }
    }
    start = end;
  }
  return kept;
}

/**
 * Whether a marker fits at each of the points: no two lie closer along the
 * time axis than a marker's width. Closer, the markers would cover each
 * other and the line through them, a band of outlines where the line should
 * be; the line is then drawn alone, and the reading under the pointer or
 * the keys still shows its marker. Decided for a whole series, so that a
 * marker always means a reading and every reading of a marked line has one.
 */
export function markersFit(points: readonly PlotPoint[]): boolean {
  const xs = points.map((point) => point.x).sort((a, b) => a - b);
  for (let at = 1; at < xs.length; at++) {
    if (xs[at] - xs[at - 1] < MARKER_SPAN_PX) {
      return false;
    }
  }
  return true;
}

export function plotSeries(series: readonly LineSeries[], xs: readonly number[], y: (value: number) => number, pixel = 1): PlottedSeries[] {
  return series.map((line) => {
    const points: PlotPoint[] = [];
    line.values.forEach((value, index) => {
      if (isValue(value) && index < xs.length) {
        points.push({ index, x: xs[index], y: y(value) });
      }
    });
    const shown = pixelPoints(points, pixel);
    const path = shown.map((point, at) => `${at === 0 ? 'M' : 'L'}${pathCoordinate(point.x)},${pathCoordinate(point.y)}`).join(' ');
    return { series: line, points, shown, path, marked: markersFit(shown), last: points.at(-1) ?? null };
  });
}

/** The times labelled under the plot: first and last, and the middle one where there is room. */
export function timeTicks(count: number, width: number): TimeTick[] {
  if (count === 0) {
    return [];
  }
  const indices =
    width > MIDDLE_LABEL_MIN_WIDTH && count > 2 ? [0, Math.floor((count - 1) / 2), count - 1] : [0, count - 1];
  return [...new Set(indices)].map((index) => ({
    index,
    anchor: index === 0 ? 'start' : index === count - 1 ? 'end' : 'middle',
  }));
}

export function tooltipLeft(xs: readonly number[], active: number | null, width: number): number {
  if (active === null) {
    return 0;
  }
  return Math.min(Math.max(xs[active], TOOLTIP_INSET_PX), Math.max(width - TOOLTIP_INSET_PX, TOOLTIP_INSET_PX));
}

/** The index nearest to the pointer within reach, the lower one on a tie; null when none is that close. */
export function nearestIndex(xs: readonly number[], pointerX: number): number | null {
  let best: number | null = null;
  let bestDistance = POINTER_REACH_PX;
  for (let index = 0; index < xs.length; index++) {
    const distance = Math.abs(xs[index] - pointerX);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

/** Everything a chart draws, computed once per change of its inputs or width, never per pointer move. */
export interface ChartLayout {
  height: number;
  ticks: number[];
  xs: number[];
  plotted: PlottedSeries[];
  timeTicks: TimeTick[];
  y: (value: number) => number;
}

/** The charts of one page share their times: each list is read once. */
const stamps = new WeakMap<readonly string[], number[]>();

function stampsOf(times: readonly string[]): number[] {
  let read = stamps.get(times);
  if (!read) {
    read = times.map((time) => Date.parse(time));
    stamps.set(times, read);
  }
  return read;
}

/** `pixel`: the width of one of the screen's pixels, in the chart's units (1 ÷ the device pixel ratio). */
export function chartLayout(
  times: readonly string[],
  series: readonly LineSeries[],
  width: number,
  plotHeight: number,
  pixel = 1,
): ChartLayout | null {
  const range = valueRange(series);
  if (range === null) {
    return null;
  }
  const ticks = axisTicks(range.min, range.max);
  const y = (value: number) => yOf(value, ticks, plotHeight);
  const xs = xPositions(stampsOf(times), width);
  return {
    height: plotHeight + CHART_MARGIN.top + CHART_MARGIN.bottom,
    ticks,
    xs,
    plotted: plotSeries(series, xs, y, pixel),
    timeTicks: timeTicks(times.length, width),
    y,
  };
}

/**
 * Every marker of a series as one path: thousands of points stay one element
 * to draw rather than thousands to lay out.
 */
export function markerPath(points: readonly PlotPoint[], shape: MarkerShape): string {
  const parts: string[] = [];
  for (const { x, y } of points) {
    parts.push(shape === 'square' ? squareAt(x, y) : circleAt(x, y));
  }
  return parts.join(' ');
}

function circleAt(x: number, y: number): string {
  return `M${pathCoordinate(x - 4)},${pathCoordinate(y)} a4,4 0 1,0 8,0 a4,4 0 1,0 -8,0 Z`;
}

/** An 8 px square with corners of 1.5 px, centred on the point. */
function squareAt(x: number, y: number): string {
  const r = 1.5;
  const side = 8 - 2 * r;
  return `M${pathCoordinate(x - 4 + r)},${pathCoordinate(y - 4)} h${side} a${r},${r} 0 0 1 ${r},${r} v${side} a${r},${r} 0 0 1 -${r},${r} h-${side} a${r},${r} 0 0 1 -${r},-${r} v-${side} a${r},${r} 0 0 1 ${r},-${r} Z`;
}
