import { describe, expect, it } from 'vitest';

import { DONUT_GAP, DonutSegment, arcPath, donutShare, donutSlices, donutTotal } from './donut-geometry';

function segment(key: string, value: number): DonutSegment {
  return { key, label: key, color: key, value };
}

/** Start and end angles read back from an arc's path. */
function angles(path: string): [number, number] {
  const numbers = path.match(/-?\d+(\.\d+)?(e-?\d+)?/g)!.map(Number);
  const [x0, y0] = numbers;
  const [x1, y1] = numbers.slice(-2);
  return [Math.atan2(y0 - 92, x0 - 92), Math.atan2(y1 - 92, x1 - 92)];
}

describe('donut geometry', () => {
  it('draws nothing without a total, and one positive segment as a full ring', () => {
    expect(donutSlices([])).toEqual([]);
    expect(donutSlices([segment('a', 0), segment('b', 0)])).toEqual([]);
    const slices = donutSlices([segment('a', 0), segment('b', 5), segment('c', 0)]);
    expect(slices).toHaveLength(1);
    expect(slices[0]).toMatchObject({ segment: { key: 'b' }, path: null });
  });

  it('starts at 12 o\'clock, runs clockwise and leaves a gap between slices', () => {
    const [first, second] = donutSlices([segment('a', 1), segment('b', 1)]);
    const [start, end] = angles(first.path!);
    expect(start).toBeCloseTo(-Math.PI / 2 + DONUT_GAP / 2);
    expect(end).toBeCloseTo(Math.PI / 2 - DONUT_GAP / 2);
    expect(angles(second.path!)[0]).toBeCloseTo(Math.PI / 2 + DONUT_GAP / 2);
  });

  it('gives a tiny slice at least 0.001 radian of arc', () => {
    const [small] = donutSlices([segment('a', 1), segment('b', 999)]);
    const [start, end] = angles(small.path!);
    expect(end - start).toBeCloseTo(0.001, 6);
  });

  it('sets the large-arc flag past half the ring', () => {
    expect(arcPath(0, 4)).toContain(' 0 1 1 ');
    expect(arcPath(0, 3)).toContain(' 0 0 1 ');
  });

  it('counts an unreadable value as 0 in the total and shares', () => {
    const list = [segment('a', Number.NaN), segment('b', 3), segment('c', 1)];
    expect(donutTotal(list)).toBe(4);
    expect(donutShare(3, 4)).toBe(0.75);
    expect(donutShare(Number.NaN, 4)).toBe(0);
    expect(donutShare(3, 0)).toBe(0);
    expect(donutSlices(list).map((slice) => slice.segment.key)).toEqual(['b', 'c']);
  });
});
