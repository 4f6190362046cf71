import { ChangeDetectionStrategy, Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { stepIndex } from './chart-reading';
import { LineChart } from './line-chart';
import {
  LineSeries,
  chartLayout,
  markerPath,
  markersFit,
  nearestIndex,
  pixelPoints,
  plotSeries,
  timeTicks,
  tooltipLeft,
  valueRange,
  xPositions,
} from './line-geometry';

const T0 = Date.parse('2026-03-02T08:00:00Z');
const HOUR = 3_600_000;

function series(values: (number | null)[], extra: Partial<LineSeries> = {}): LineSeries {
  return { key: 'k', label: 'Pulse', color: 'red', shape: 'circle', values, ...extra };
}

describe('line geometry', () => {
  describe('x positions', () => {
    it.each([
      { label: 'no time', stamps: [], width: 500, xs: [] },
      { label: 'one time: in the middle', stamps: [T0], width: 500, xs: [250] },
      { label: 'equal times: all in the middle', stamps: [T0, T0, T0], width: 400, xs: [200, 200, 200] },
      { label: 'spread by time, not by index', stamps: [T0, T0 + HOUR, T0 + 4 * HOUR], width: 488, xs: [44, 144, 444] },
      { label: 'a width below the margins: all on the left edge', stamps: [T0, T0 + HOUR], width: 50, xs: [44, 44] },
      { label: 'not yet measured', stamps: [T0, T0 + HOUR], width: 0, xs: [44, 44] },
    ])('$label', ({ stamps, width, xs }) => {
      expect(xPositions(stamps, width)).toEqual(xs);
    });
  });

  describe('time labels', () => {
    it.each([
      { count: 0, width: 500, ticks: [] },
      { count: 1, width: 500, ticks: [{ index: 0, anchor: 'start' }] },
      { count: 2, width: 500, ticks: [{ index: 0, anchor: 'start' }, { index: 1, anchor: 'end' }] },
      {
        count: 3,
        width: 500,
        ticks: [
          { index: 0, anchor: 'start' },
          { index: 1, anchor: 'middle' },
          { index: 2, anchor: 'end' },
        ],
      },
      { count: 3, width: 420, ticks: [{ index: 0, anchor: 'start' }, { index: 2, anchor: 'end' }] },
      { count: 3, width: 400, ticks: [{ index: 0, anchor: 'start' }, { index: 2, anchor: 'end' }] },
      { count: 3, width: 150, ticks: [{ index: 0, anchor: 'start' }, { index: 2, anchor: 'end' }] },
      {
        count: 6,
        width: 500,
        ticks: [
          { index: 0, anchor: 'start' },
          { index: 2, anchor: 'middle' },
          { index: 5, anchor: 'end' },
        ],
      },
    ])('$count times at $width px', ({ count, width, ticks }) => {
      expect(timeTicks(count, width)).toEqual(ticks);
    });
  });

  describe('tooltip centre', () => {
    it.each([
      { label: 'nothing active', xs: [100], active: null, width: 500, left: 0 },
      { label: 'inside: on the point', xs: [44, 250, 456], active: 1, width: 500, left: 250 },
      { label: 'near the left edge: 80 px in', xs: [44, 250, 456], active: 0, width: 500, left: 80 },
      { label: 'near the right edge: 80 px in', xs: [44, 250, 456], active: 2, width: 500, left: 420 },
      { label: 'narrower than 160 px: at 80', xs: [44, 75, 106], active: 2, width: 150, left: 80 },
      { label: 'not yet measured: at 80', xs: [44], active: 0, width: 0, left: 80 },
    ])('$label', ({ xs, active, width, left }) => {
      expect(tooltipLeft(xs, active, width)).toBe(left);
    });
  });

  describe('the point under the pointer', () => {
    it.each([
      { label: 'no point', xs: [], pointer: 10, index: null },
      { label: 'the nearest', xs: [44, 100, 200], pointer: 90, index: 1 },
      { label: 'just under 40 px away', xs: [44, 200], pointer: 83.9, index: 0 },
      { label: '40 px away: none', xs: [44, 200], pointer: 84, index: null },
      { label: 'a tie: the lower index', xs: [100, 120], pointer: 110, index: 0 },
      { label: 'equal positions: the lower index', xs: [250, 250, 250], pointer: 250, index: 0 },
    ])('$label', ({ xs, pointer, index }) => {
      expect(nearestIndex(xs, pointer)).toBe(index);
    });
  });

  describe('arrow steps', () => {
    it.each([
      { active: null, count: 3, key: 'ArrowLeft', next: 2 },
      { active: null, count: 3, key: 'ArrowRight', next: 0 },
      { active: 2, count: 3, key: 'ArrowRight', next: 2 },
      { active: 0, count: 3, key: 'ArrowLeft', next: 0 },
      { active: 1, count: 3, key: 'ArrowRight', next: 2 },
      { active: 0, count: 1, key: 'ArrowLeft', next: 0 },
      { active: null, count: 1, key: 'ArrowRight', next: 0 },
    ] as const)('$key from $active of $count → $next', ({ active, count, key, next }) => {
      expect(stepIndex(active, count, key)).toBe(next);
    });
  });

  describe('points a pixel column can show', () => {
    /** Points at the given x, each with its y; the index is the position in the list. */
    const at = (...xy: [number, number][]) => xy.map(([x, y], index) => ({ index, x, y }));
    const kept = (points: { index: number }[]) => points.map((point) => point.index);

    it.each([
      { label: 'no point', points: at(), pixel: 1, kept: [] },
      { label: 'a single point', points: at([50, 60]), pixel: 1, kept: [0] },
      { label: 'points a pixel or more apart: all of them', points: at([50, 60], [51, 90], [52, 60], [60.5, 10]), pixel: 1, kept: [0, 1, 2, 3] },
      {
        label: 'a flat run in one column: its first and last',
        points: at([50, 60], [50.2, 60], [50.4, 60], [50.6, 60], [50.8, 60]),
        pixel: 1,
        kept: [0, 4],
      },
      {
        label: 'a spike inside a column: kept between the first and the last',
        points: at([50, 60], [50.1, 60], [50.2, 12], [50.3, 60], [50.4, 60], [50.5, 60]),
        pixel: 1,
        kept: [0, 2, 5],
      },
      {
        label: 'a trough before a peak: both, in their order',
        points: at([50, 60], [50.1, 100], [50.2, 60], [50.3, 20], [50.4, 60]),
        pixel: 1,
        kept: [0, 1, 3, 4],
      },
      {
        label: 'the first or the last being the extreme: not repeated',
        points: at([50, 10], [50.3, 40], [50.6, 90]),
        pixel: 1,
        kept: [0, 2],
      },
      {
        label: 'up to four points a column: all of them, column by column',
        points: at([50, 60], [50.5, 70], [50.9, 65], [51, 80], [51.5, 50], [51.7, 55], [52, 60]),
        pixel: 1,
        kept: [0, 1, 2, 3, 4, 5, 6],
      },
      {
        label: 'two pixels a CSS pixel: half-pixel columns',
        points: at([50, 60], [50.2, 90], [50.4, 60], [50.5, 60], [50.7, 10], [50.9, 60]),
        pixel: 0.5,
        kept: [0, 1, 2, 3, 4, 5],
      },
      {
        label: 'one pixel: those columns merged',
        points: at([50, 60], [50.2, 90], [50.4, 60], [50.5, 60], [50.7, 10], [50.9, 60]),
        pixel: 1,
        kept: [0, 1, 4, 5],
      },
    ])('$label', ({ points, pixel, kept: indices }) => {
      expect(kept(pixelPoints(points, pixel))).toEqual(indices);
    });

    it('draws a long series in what its width shows, keeping every peak and trough, and reads every entry', () => {
      const count = 5000;
      const times = Array.from({ length: count }, (_, i) => new Date(T0 + i * 60_000).toISOString());
      // A slow wave, one value missing in ten, a spike and a trough inside it.
      const values = Array.from({ length: count }, (_, i) => (i % 10 === 3 ? null : i === 2222 ? 45 : i === 3334 ? 30 : 37 + Math.sin(i / 300)));
      const layout = chartLayout(times, [series(values)], 400, 120)!;
      const [plotted] = layout.plotted;

      expect(plotted.points).toHaveLength(4500);
      expect(plotted.shown.length).toBeLessThanOrEqual(4 * (400 - 88 + 1));
      expect(plotted.path.match(/[ML]/g)).toHaveLength(plotted.shown.length);
      const shown = kept(plotted.shown);
      expect(shown).toEqual(expect.arrayContaining([0, 2222, 3334, 4999]));
      expect(shown.every((index) => index % 10 !== 3)).toBe(true);
      expect(shown).toEqual([...shown].sort((a, b) => a - b));
      // The pointer still reaches every entry: the positions it reads are all there.
      expect(layout.xs).toHaveLength(count);
      expect(plotted.last!.index).toBe(4999);
      // Drawn wider, the same series keeps more of its points.
      expect(chartLayout(times, [series(values)], 1600, 120)!.plotted[0].shown.length).toBeGreaterThan(plotted.shown.length);
    });
  });

  it('reads the range of many values without spreading them into one call', () => {
    const values = Array.from({ length: 200_000 }, (_, i) => (i === 123_456 ? 99 : i === 7 ? -3 : 1));
    expect(valueRange([series(values), series([null, 5])])).toEqual({ min: -3, max: 99 });
  });

  it.each([
    { label: 'no series', list: [] },
    { label: 'only gaps', list: [series([null, null])] },
    { label: 'unreadable values', list: [series([Number.NaN, Number.POSITIVE_INFINITY])] },
  ])('has nothing to draw with $label', ({ list }) => {
    expect(chartLayout(['2026-03-02T08:00:00Z', '2026-03-02T09:00:00Z'], list, 500, 120)).toBeNull();
  });

  it('places a value of one entry at its own time among all times, and gaps stay gaps', () => {
    const times = ['2026-03-02T08:00:00Z', '2026-03-02T10:00:00Z', '2026-03-02T12:00:00Z'];
    const layout = chartLayout(times, [series([null, 80, null]), series([70, null, 90])], 488, 120)!;
    expect(layout.plotted[0].points.map((point) => [point.index, point.x])).toEqual([[1, 244]]);
    expect(layout.plotted[0].path).toBe(`M244,${layout.y(80)}`);
    expect(layout.plotted[1].path).toBe(`M44,${layout.y(70)} L444,${layout.y(90)}`);
    expect(layout.plotted[1].last).toEqual({ index: 2, x: 444, y: layout.y(90) });
  });

  it('keeps equal values inside the plot', () => {
    const layout = chartLayout(['2026-03-02T08:00:00Z', '2026-03-02T09:00:00Z'], [series([37, 37])], 400, 120)!;
    expect(layout.ticks.length).toBeGreaterThanOrEqual(2);
    for (const point of layout.plotted[0].points) {
      expect(point.y).toBeGreaterThanOrEqual(12);
      expect(point.y).toBeLessThanOrEqual(132);
    }
    expect(layout.y(layout.ticks[0])).toBe(132);
    expect(layout.y(layout.ticks.at(-1)!)).toBe(12);
    expect(layout.height).toBe(156);
  });

  describe('markers', () => {
    const at = (...xs: number[]) => xs.map((x, index) => ({ index, x, y: 60 }));

    it.each([
      { label: 'no point', points: at(), fit: true },
      { label: 'a single point', points: at(50), fit: true },
      { label: 'points a marker apart', points: at(50, 60, 70.5, 200), fit: true },
      { label: 'one pair closer than a marker', points: at(50, 60, 69.9, 200), fit: false },
      { label: 'points at one time', points: at(250, 250), fit: false },
      { label: 'close points listed apart', points: at(50, 90, 55), fit: false },
    ])('fit at each point: $label', ({ points, fit }) => {
      expect(markersFit(points)).toBe(fit);
    });

    it.each([
      { label: 'a few days of readings on a wide chart: marked', count: 18, width: 500, marked: true },
      { label: 'readings every few pixels: the line alone', count: 150, width: 500, marked: false },
      { label: 'the same few on a handset-wide chart: still marked', count: 18, width: 300, marked: true },
    ])('$label', ({ count, width, marked }) => {
      const times = Array.from({ length: count }, (_, i) => new Date(T0 + i * 4 * HOUR).toISOString());
      const [plotted] = chartLayout(times, [series(times.map((_, i) => 60 + (i % 5)))], width, 120)!.plotted;
      expect(plotted.marked).toBe(marked);
    });
  });

  it('draws one closed marker per point in one path', () => {
    const points = [
      { index: 0, x: 10, y: 20 },
      { index: 1, x: 30, y: 40 },
    ];
    expect(markerPath(points, 'circle')).toBe('M6,20 a4,4 0 1,0 8,0 a4,4 0 1,0 -8,0 Z M26,40 a4,4 0 1,0 8,0 a4,4 0 1,0 -8,0 Z');
    expect(markerPath(points, 'square').match(/M/g)).toHaveLength(2);
    expect(markerPath([], 'square')).toBe('');
  });

  it('writes the coordinates of lines and markers to a hundredth of a pixel', () => {
    const [plotted] = plotSeries([series([1, 2])], [44.123456, 100.005001], (value) => value / 3);
    expect(plotted.path).toBe('M44.12,0.33 L100.01,0.67');
    expect(plotted.points[0]).toEqual({ index: 0, x: 44.123456, y: 1 / 3 });
    expect(markerPath(plotted.points.slice(0, 1), 'circle')).toBe('M40.12,0.33 a4,4 0 1,0 8,0 a4,4 0 1,0 -8,0 Z');
  });
});

/** A page around the chart, checked only when something of its own changed, as every page is. */
@Component({
  imports: [LineChart],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `{{ checked() }}<app-line-chart [times]="times()" [series]="series()" caption="Pouls (/min)" [format]="format" />`,
})
class Host {
  readonly times = signal<string[]>([]);
  readonly series = signal<LineSeries[]>([]);
  readonly format = (value: number) => `${value}!`;
  /** How many times the page around the chart was checked. */
  checks = 0;
  checked(): string {
    this.checks++;
    return '';
  }
}

describe('LineChart', () => {
  const TIMES = ['2026-03-02T08:00:00Z', '2026-03-02T12:00:00Z', '2026-03-02T16:00:00Z'];

  async function draw(times: string[], list: LineSeries[], width = 500) {
    const fixture: ComponentFixture<Host> = TestBed.createComponent(Host);
    fixture.componentInstance.times.set(times);
    fixture.componentInstance.series.set(list);
    await fixture.whenStable();
    const chart = fixture.debugElement.children[0].componentInstance as LineChart;
    chart.width.set(width);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    const svg = () => element.querySelector('svg');
    const key = async (name: string) => {
      const event = new KeyboardEvent('keydown', { key: name, cancelable: true });
      svg()!.dispatchEvent(event);
      await fixture.whenStable();
      return event.defaultPrevented;
    };
    return {
      fixture,
      chart,
      element,
      svg,
      key,
      focus: async () => {
        svg()!.dispatchEvent(new FocusEvent('focus'));
        await fixture.whenStable();
      },
      blur: async () => {
        svg()!.dispatchEvent(new FocusEvent('blur'));
        await fixture.whenStable();
      },
      tooltip: () =>
        element.querySelector('.tooltip')
          ? [...element.querySelectorAll('.tooltip-time, .tooltip-value, .tooltip-label')].map((node) => node.textContent!.trim()).join(' ')
          : null,
      crosshair: () => element.querySelector('.crosshair')?.getAttribute('x1') ?? null,
      texts: (selector: string) => [...element.querySelectorAll(selector)].map((node) => node.textContent!.trim()),
    };
  }

  it('draws nothing at all while no series has a value', async () => {
    const { svg, element } = await draw(TIMES, [series([null, null, null])]);
    expect(svg()).toBeNull();
    expect(element.textContent!.trim()).toBe('');
  });

  it('is a focusable image named by its caption, with graduations, times, line and markers', async () => {
    const { svg, texts, element } = await draw(TIMES, [series([70, 90, 80])]);
    expect(svg()!.getAttribute('role')).toBe('img');
    expect(svg()!.getAttribute('tabindex')).toBe('0');
    expect(svg()!.getAttribute('aria-label')).toBe('Pouls (/min)');
    expect(texts('.tick')).toEqual(['70!', '75!', '80!', '85!', '90!']);
    expect(texts('.time')).toEqual(TIMES);
    expect(element.querySelectorAll('.grid')).toHaveLength(5);
    expect(element.querySelectorAll('.line')).toHaveLength(1);
    expect(element.querySelector('.markers')!.getAttribute('d')!.match(/M/g)).toHaveLength(3);
    // One series: no line-end label.
    expect(element.querySelector('.end-label')).toBeNull();
  });

  it('labels the ends of several series, and draws nothing for a series without a value', async () => {
    const { element, texts } = await draw(TIMES, [
      series([120, 130, 125], { key: 'systolic', label: 'Systolic', shortLabel: 'Syst.' }),
      series([null, null, null], { key: 'diastolic', label: 'Diastolic', shortLabel: 'Diast.' }),
    ]);
    expect([...element.querySelectorAll('g.series')].map((group) => group.getAttribute('data-key'))).toEqual(['systolic']);
    expect(texts('.end-label')).toEqual(['Syst.']);
  });

  it('reads the points with the arrow keys from the last one, and lets other keys pass', async () => {
    const { chart, key, focus, blur, tooltip, crosshair } = await draw(TIMES, [
      series([70, 90, null], { label: 'Pulse' }),
      series([60, null, 65], { label: 'Other', color: 'blue', shape: 'square' }),
    ]);
    expect(tooltip()).toBeNull();
    await focus();
    expect(chart.active()).toBe(2);
    expect(tooltip()).toBe('2026-03-02T16:00:00Z — Pulse 65! Other');
    expect(crosshair()).toBe('456');

    expect(await key('ArrowLeft')).toBe(true);
    expect(chart.active()).toBe(1);
    expect(await key('ArrowLeft')).toBe(true);
    expect(await key('ArrowLeft')).toBe(true);
    expect(chart.active()).toBe(0);
    expect(await key('ArrowRight')).toBe(true);
    expect(await key('ArrowRight')).toBe(true);
    expect(await key('ArrowRight')).toBe(true);
    expect(chart.active()).toBe(2);
    for (const other of ['ArrowUp', 'Home', 'End', 'Enter', ' ']) {
      expect(await key(other)).toBe(false);
    }
    expect(chart.active()).toBe(2);

    await blur();
    expect(chart.active()).toBeNull();
    expect(tooltip()).toBeNull();
    expect(crosshair()).toBeNull();
  });

  it('reads the point nearest to the pointer over the plot, against the positions already laid out', async () => {
    const layoutReads = vi.spyOn(Element.prototype, 'getBoundingClientRect');
    const { fixture, chart, svg, tooltip } = await draw(TIMES, [series([70, 90, 80])]);
    const checks = fixture.componentInstance.checks;
    const move = async (type: string, offsetX: number) => {
      // The plot's own coordinates: what a pointer event carries over it.
      const event = new PointerEvent(type, { bubbles: true });
      Object.defineProperty(event, 'offsetX', { value: offsetX });
      svg()!.dispatchEvent(event);
      await fixture.whenStable();
    };
    await move('pointermove', 240);
    expect(chart.active()).toBe(1);
    expect(tooltip()).toBe('2026-03-02T12:00:00Z 90! Pulse');
    await move('pointerdown', 450);
    expect(chart.active()).toBe(2);
    // Halfway between two points, 103 px from either.
    await move('pointermove', 353);
    expect(chart.active()).toBeNull();
    await move('pointermove', 60);
    svg()!.dispatchEvent(new PointerEvent('pointerleave'));
    await fixture.whenStable();
    expect(chart.active()).toBeNull();
    // Only the chart was drawn again: a page of thousands of rows around it is not checked at each move.
    expect(fixture.componentInstance.checks).toBe(checks);
    expect(layoutReads).not.toHaveBeenCalled();
  });

  it('shows what the pointer and the keys read within their own event, before any frame', async () => {
    const { svg, tooltip, crosshair } = await draw(TIMES, [series([70, 90, 80])]);
    const pointer = new PointerEvent('pointermove', { bubbles: true });
    Object.defineProperty(pointer, 'offsetX', { value: 240 });
    svg()!.dispatchEvent(pointer);
    expect(tooltip()).toBe('2026-03-02T12:00:00Z 90! Pulse');
    expect(crosshair()).toBe('250');
    svg()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', cancelable: true }));
    expect(tooltip()).toBe('2026-03-02T16:00:00Z 80! Pulse');
    svg()!.dispatchEvent(new PointerEvent('pointerleave'));
    expect(tooltip()).toBeNull();
  });

  it('draws a dense series as its line alone, and still reads and outlines every entry', async () => {
    const times = Array.from({ length: 2000 }, (_, i) => new Date(T0 + i * 60_000).toISOString());
    const { element, chart, focus, key, tooltip } = await draw(times, [series(times.map((_, i) => 60 + (i % 7)))], 300);
    expect(element.querySelectorAll('.line')).toHaveLength(1);
    expect(element.querySelector('.markers')).toBeNull();
    await focus();
    await key('ArrowLeft');
    expect(chart.active()).toBe(1998);
    expect(tooltip()).toBe(`${times[1998]} 63! Pulse`);
    const x = chart.layout()!.xs[1998];
    expect(element.querySelector('.markers.active')!.getAttribute('d')).toBe(markerPath([{ index: 1998, x, y: chart.layout()!.y(63) }], 'circle'));
  });

  it('outlines only the markers at the active index', async () => {
    const { element, focus, key } = await draw(TIMES, [series([70, 90, 80])]);
    await focus();
    await key('ArrowLeft');
    const active = element.querySelectorAll('.markers.active');
    expect(active).toHaveLength(1);
    expect(active[0].getAttribute('d')).toBe(markerPath([{ index: 1, x: 250, y: 12 }], 'circle'));
  });
});

describe('chart width', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('follows the sizes one shared observer reports, until the chart goes away', async () => {
    const observers: FakeObserver[] = [];
    class FakeObserver {
      readonly observed = new Set<Element>();
      constructor(readonly report: (entries: { target: Element; contentRect: { width: number } }[]) => void) {
        observers.push(this);
      }
      observe(element: Element): void {
        this.observed.add(element);
      }
      unobserve(element: Element): void {
        this.observed.delete(element);
      }
      disconnect(): void {
        this.observed.clear();
      }
    }
    vi.stubGlobal('ResizeObserver', FakeObserver);
    const layoutReads = vi.spyOn(Element.prototype, 'getBoundingClientRect');
    const first = TestBed.createComponent(Host);
    const second = TestBed.createComponent(Host);
    await Promise.all([first.whenStable(), second.whenStable()]);
    const chartOf = (fixture: ComponentFixture<Host>) => fixture.debugElement.children[0];
    expect(observers).toHaveLength(1);
    const [observer] = observers;
    expect(observer.observed).toEqual(new Set([chartOf(first).nativeElement, chartOf(second).nativeElement]));

    observer.report([
      { target: chartOf(first).nativeElement, contentRect: { width: 480.75 } },
      { target: chartOf(second).nativeElement, contentRect: { width: 320 } },
    ]);
    expect((chartOf(first).componentInstance as LineChart).width()).toBe(480);
    expect((chartOf(second).componentInstance as LineChart).width()).toBe(320);

    const gone = chartOf(first).nativeElement;
    first.destroy();
    expect(observer.observed.has(gone)).toBe(false);
    expect(layoutReads).not.toHaveBeenCalled();
  });
});
