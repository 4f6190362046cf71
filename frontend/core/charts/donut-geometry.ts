/** The donut's drawing: a 184 px square view box, the ring around its centre. */
export const DONUT_SIZE = 184;
export const DONUT_CENTER = 92;
export const DONUT_RADIUS = 74;
export const DONUT_STROKE = 16;
export const DONUT_ACTIVE_STROKE = DONUT_STROKE + 6;
/** 2 px of arc between two slices. */
export const DONUT_GAP = 2 / DONUT_RADIUS;
/** The least arc a slice is drawn with, however small its share. */
export const MIN_ARC = 0.001;

export interface DonutSegment {
  key: string;
  label: string;
  color: string;
  value: number;
  detail?: string;
}

export interface DonutSlice {
  segment: DonutSegment;
  /** The arc's path; null for the one slice drawn as a full ring. */
  path: string | null;
}

/** An unreadable value counts 0, as a missing one. */
function valueOf(value: number): number {
  return Number.isFinite(value) ? value : 0;
}

export function donutTotal(segments: readonly DonutSegment[]): number {
  return segments.reduce((sum, segment) => sum + valueOf(segment.value), 0);
}

/** A segment's part of the total; 0 when there is no total. */
export function donutShare(value: number, total: number): number {
  return total === 0 ? 0 : valueOf(value) / total;
}

function point(angle: number): string {
  return `${DONUT_CENTER + DONUT_RADIUS * Math.cos(angle)},${DONUT_CENTER + DONUT_RADIUS * Math.sin(angle)}`;
}

/** An arc of the ring, clockwise from `start` to `end` (radians, 0 at 3 o'clock). */
export function arcPath(start: number, end: number): string {
  const large = end - start > Math.PI ? 1 : 0;
  return `M${point(start)} A${DONUT_RADIUS},${DONUT_RADIUS} 0 ${large} 1 ${point(end)}`;
}

/** The slices drawn: positive values only, from 12 o'clock clockwise, a gap between two; one alone is a full ring. */
export function donutSlices(segments: readonly DonutSegment[]): DonutSlice[] {
  const total = donutTotal(segments);
  const drawn = segments.filter((segment) => valueOf(segment.value) > 0);
  if (total <= 0 || drawn.length === 0) {
    return [];
  }
  if (drawn.length === 1) {
    return [{ segment: drawn[0], path: null }];
  }
  const half = DONUT_GAP / 2;
  let angle = -Math.PI / 2;
  return drawn.map((segment) => {
    const sweep = (segment.value / total) * 2 * Math.PI;
    const path = arcPath(angle + half, angle + Math.max(sweep - half, half + MIN_ARC));
    angle += sweep;
    return { segment, path };
  });
}
