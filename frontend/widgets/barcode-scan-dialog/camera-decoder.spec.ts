import { describe, expect, it } from 'vitest';

import { FrameLuminance } from './camera-decoder';

function rows(source: { getWidth(): number; getHeight(): number; getRow(y: number): Uint8ClampedArray }): number[][] {
  return Array.from({ length: source.getHeight() }, (_, y) => [...source.getRow(y)]);
}

describe('FrameLuminance', () => {
  it('turned a quarter to the left, its top row becomes its left column read upwards', () => {
    const frame = new FrameLuminance(new Uint8ClampedArray([1, 2, 3, 4, 5, 6]), 3, 2);
    const turned = frame.rotateCounterClockwise();
    expect([turned.getWidth(), turned.getHeight()]).toEqual([2, 3]);
    expect(rows(turned)).toEqual([
      [3, 6],
      [2, 5],
      [1, 4],
    ]);
    // Four quarters bring the frame back.
    expect(rows(turned.rotateCounterClockwise().rotateCounterClockwise().rotateCounterClockwise())).toEqual(rows(frame));
  });

  it.each([
    ['black', [0, 0, 0, 255], 0],
    ['white', [255, 255, 255, 255], 255],
    ['pure green, brighter than pure red', [0, 255, 0, 255], 150],
    ['pure red', [255, 0, 0, 255], 76],
    ['transparent, as the page behind it', [0, 0, 0, 0], 255],
  ])('a %s pixel gives its grey', (_name, rgba, grey) => {
    expect(FrameLuminance.fromRgba(new Uint8ClampedArray(rgba), 1, 1).getMatrix()[0]).toBe(grey);
  });
});
