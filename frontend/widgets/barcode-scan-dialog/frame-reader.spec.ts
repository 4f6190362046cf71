import { describe, expect, it } from 'vitest';

import { type FrameReading, FrameLuminance, readInSlices } from './frame-reader';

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

describe('readInSlices', () => {
  /** A reading of `steps` steps of about 2 ms each, noting which step ran when; its answer is "code". */
  function* slowReading(steps: number, log: string[]): FrameReading {
    for (let step = 1; step <= steps; step++) {
      const end = performance.now() + 2;
      while (performance.now() < end) {
        // A row's work.
      }
      log.push(`step ${step}`);
      if (step < steps) yield;
    }
    return 'code';
  }

  it('gives the answer of the whole reading, leaving the thread to other tasks between its slices', async () => {
    const log: string[] = [];
    let ticking = true;
    const tick = () => {
      if (!ticking) return;
      log.push('other task');
      setTimeout(tick);
    };
    setTimeout(tick);
    expect(await readInSlices(slowReading(30, log))).toBe('code');
    ticking = false;
    const first = log.indexOf('step 1');
    const last = log.indexOf('step 30');
    expect(log.slice(first, last)).toContain('other task');
  });
});
