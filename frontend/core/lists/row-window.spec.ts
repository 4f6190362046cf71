import { describe, expect, it } from 'vitest';

import { rowsToDraw } from './row-window';

const ROW = 37.5;
const SCREEN = 900;

describe('rows to draw', () => {
  it.each([
    { label: 'the table starting on screen: the first rows drawn are kept', current: { start: 0, end: 60 }, count: 5000, top: 100, drawn: { start: 0, end: 60 } },
    { label: 'the table far below the screen: nothing to change', current: { start: 0, end: 60 }, count: 5000, top: 5000, drawn: { start: 0, end: 60 } },
    { label: 'the table scrolled far above the screen: nothing to change', current: { start: 973, end: 1051 }, count: 5000, top: -200_000, drawn: { start: 973, end: 1051 } },
    // Row 1000 at the screen's top: the screen and 1000 px on either side.
    { label: 'a jump into the middle', current: { start: 0, end: 60 }, count: 5000, top: -1000 * ROW, drawn: { start: 973, end: 1051 } },
    // 300 px further: still the screen and 500 px on either side.
    { label: 'a short scroll within the margin keeps the rows drawn', current: { start: 973, end: 1051 }, count: 5000, top: -1000 * ROW - 300, drawn: { start: 973, end: 1051 } },
    { label: 'a scroll past half the margin draws around the screen again', current: { start: 973, end: 1051 }, count: 5000, top: -1000 * ROW - 900, drawn: { start: 997, end: 1075 } },
    { label: 'the end of the table: up to the last row', current: { start: 0, end: 60 }, count: 5000, top: -4990 * ROW, drawn: { start: 4963, end: 5000 } },
    { label: 'fewer rows than were drawn', current: { start: 0, end: 60 }, count: 10, top: 100, drawn: { start: 0, end: 10 } },
  ])('$label', ({ current, count, top, drawn }) => {
    expect(rowsToDraw(current, count, top, SCREEN, ROW)).toEqual(drawn);
  });
});
