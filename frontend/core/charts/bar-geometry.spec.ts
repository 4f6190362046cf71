import { describe, expect, it } from 'vitest';

import { BarLayout, BarSeries, LABEL_CHAR_WIDTH, barLayout, barTooltipLeft, columnTotals, labelStep, labelledIndices, segmentPath } from './bar-geometry';
import { stepIndex } from './chart-reading';

function series(key: string, values: number[]): BarSeries {
  return { key, label: key, color: key, values };
}

const heights = (segments: { top: number; bottom: number }[]) => segments.map((segment) => segment.bottom - segment.top);

describe('bar geometry', () => {
  it('stacks 10, 10 and 10 on a 180 px plot as 60, 58 and 58 px with 2 px gaps, reaching the top', () => {
    const layout = barLayout(['a'], [series('x', [10]), series('y', [10]), series('z', [10])], 600, 180);
    expect(layout.ticks).toEqual([0, 10, 20, 30]);
    expect(layout.height).toBe(218);
    const [column] = layout.columns;
    expect(heights(column.segments)).toEqual([60, 58, 58]);
    expect(column.segments[0].bottom).toBe(192);
    expect(column.segments[1].bottom).toBe(column.segments[0].top - 2);
    expect(column.top).toBe(12);
    // Only the highest segment rounds its top.
    expect(column.segments.map((segment) => segment.path.includes('Q'))).toEqual([false, false, true]);
  });

  it('keeps a tiny value 1 px tall, skips zeros and leaves an empty column at the baseline', () => {
    const layout = barLayout(['a', 'b'], [series('x', [0.001, 0]), series('y', [1000, 0])], 600, 180);
    const [small, none] = layout.columns;
    expect(heights(small.segments)[0]).toBe(1);
    expect(small.segments.map((segment) => segment.key)).toEqual(['x', 'y']);
    expect(none.segments).toEqual([]);
    expect(none.top).toBe(layout.baseline);
  });

  it.each([
    { label: 'no category', categories: [], values: [] },
    { label: 'all zeros', categories: ['a', 'b'], values: [0, 0] },
    { label: 'unreadable values', categories: ['a', 'b'], values: [Number.NaN, Infinity] },
  ])('is empty with $label', ({ categories, values }) => {
    const layout = barLayout(categories, [series('x', values)], 600, 180);
    expect(layout.empty).toBe(true);
    expect(layout.ticks).toEqual([0, 1]);
  });

  it('counts an unreadable value as 0 in totals and paths', () => {
    const list = [series('x', [Number.NaN, 4]), series('y', [2, Infinity])];
    expect(columnTotals(2, list)).toEqual([2, 4]);
    const layout = barLayout(['a', 'b'], list, 600, 180);
    for (const segment of layout.columns.flatMap((column) => column.segments)) {
      expect(segment.path).not.toMatch(/NaN|Infinity/);
    }
  });

  it('sizes bands and bars: 60 % of the band, between 2 and 24 px', () => {
    expect(barLayout(['a', 'b'], [series('x', [1, 1])], 456, 180)).toMatchObject({ band: 200, bar: 24 });
    expect(barLayout(['a', 'b'], [series('x', [1, 1])], 96, 180)).toMatchObject({ band: 20, bar: 12 });
    expect(barLayout(Array(400).fill('a'), [series('x', Array(400).fill(1))], 456, 180).bar).toBe(2);
    expect(barLayout(['a'], [series('x', [1])], 0, 180)).toMatchObject({ band: 0, bar: 2 });
  });

  it('labels every 7th of 30 days on 600 px, counted back from the last', () => {
    const days = Array.from({ length: 30 }, (_, i) => `${String(i + 1).padStart(2, '0')} mar`);
    const band = 544 / 30;
    expect(labelStep(days, band, 7)).toBe(7);
    expect(labelStep(days, band, 1)).toBe(3);
    expect(barLayout(days, [series('x', Array(30).fill(1))], 600, 180, 7).labels.map((label) => label.index)).toEqual([1, 8, 15, 22, 29]);
    expect(labelledIndices(3, 1)).toEqual([0, 1, 2]);
    expect(labelledIndices(0, 1)).toEqual([]);
  });

  it('keeps its labels apart on bands narrower than a pixel: a year of days on a handset', () => {
    const days = Array.from({ length: 365 }, (_, i) => `Day ${i + 1}`);
    const layout = barLayout(days, [series('x', Array(365).fill(1))], 330, 180, 7);
    expect(layout.band).toBeLessThan(1);
    const centres = layout.labels.map((label) => layout.columns[label.index].center);
    const room = 'Day 365'.length * 6.5 + 12;
    centres.slice(1).forEach((centre, i) => expect(centre - centres[i]).toBeGreaterThanOrEqual(room));
    expect(layout.labels.at(-1)?.index).toBe(364);
    // Not yet measured: no band, and the step of a 1 px one.
    expect(labelStep(days, 0, 7)).toBe(Math.ceil(room));
  });

  /** Where each label's text stands, by the estimated width of its characters. */
  const labelBoxes = (layout: BarLayout, categories: readonly string[]) =>
    layout.labels.map(({ index, x, anchor }) => {
      const width = categories[index].length * LABEL_CHAR_WIDTH;
      const left = anchor === 'start' ? x : anchor === 'end' ? x - width : x - width / 2;
      return { index, left, right: left + width };
    });

  // The dashboard's month of days, and its months: in the program's window
  // (434 px), on a handset and on a wide screen.
  const month = Array.from({ length: 30 }, (_, i) => `${i + 1} déc.`);
  const months = ['juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];
  it.each([
    { label: 'a month of days in the window', categories: month, width: 434, labelEvery: 7 },
    { label: 'a month of days on a handset', categories: month, width: 310, labelEvery: 7 },
    { label: 'a month of days on a wide screen', categories: month, width: 1000, labelEvery: 7 },
    { label: 'six months in the window', categories: months, width: 434, labelEvery: 1 },
    {
      label: 'weeks whose first label is wider than the left margin',
      categories: ['Semaine du 1er au 7 décembre', 'Semaine du 8 au 14 décembre', 'Semaine du 15 au 21 décembre', 'Semaine du 22 au 28 décembre'],
      width: 416,
      labelEvery: 1,
    },
  ])('keeps every label inside the chart: $label', ({ categories, width, labelEvery }) => {
    const layout = barLayout(categories, [series('x', categories.map(() => 1))], width, 180, labelEvery);
    expect(layout.labels.at(-1)?.index).toBe(categories.length - 1);
    for (const box of labelBoxes(layout, categories)) {
      expect(box.left, `label ${box.index}`).toBeGreaterThanOrEqual(0);
      expect(box.right, `label ${box.index}`).toBeLessThanOrEqual(width);
    }
  });

  it('centres a label on its column where it has room, and ends the last one at the edge of the chart where it has not', () => {
    const layout = barLayout(month, [series('x', month.map(() => 1))], 434, 180, 7);
    const [first, ...others] = layout.labels;
    expect(first).toEqual({ index: first.index, x: layout.columns[first.index].center, anchor: 'middle' });
    // Half a band and the margin from the edge, where "30 déc." needs more than half its room.
    expect(others.at(-1)).toEqual({ index: 29, x: 434, anchor: 'end' });
    expect(others.slice(0, -1).every((label) => label.anchor === 'middle')).toBe(true);
  });

  it('draws plain and rounded segments as closed paths from the bottom-left corner', () => {
    expect(segmentPath(10, 20, 50, 100, false)).toBe('M10,100 V50 H30 V100 Z');
    expect(segmentPath(10, 20, 50, 100, true)).toBe('M10,100 V54 Q10,50 14,50 H26 Q30,50 30,54 V100 Z');
    // The radius never exceeds the height nor half the width.
    expect(segmentPath(10, 4, 99, 100, true)).toBe('M10,100 V100 Q10,99 11,99 H13 Q14,99 14,100 V100 Z');
  });

  it.each([
    { center: 300, width: 600, left: 300 },
    { center: 20, width: 600, left: 90 },
    { center: 590, width: 600, left: 510 },
    { center: 50, width: 100, left: 90 },
  ])('keeps the tooltip centred on $center at $left in $width px', ({ center, width, left }) => {
    expect(barTooltipLeft(center, width)).toBe(left);
  });

  it.each([
    { active: null, key: 'ArrowRight', next: 0 },
    { active: null, key: 'ArrowLeft', next: 4 },
    { active: 4, key: 'ArrowRight', next: 4 },
    { active: 0, key: 'ArrowLeft', next: 0 },
    { active: 2, key: 'ArrowLeft', next: 1 },
  ] as const)('$key from $active of 5 → $next', ({ active, key, next }) => {
    expect(stepIndex(active, 5, key)).toBe(next);
  });
});
