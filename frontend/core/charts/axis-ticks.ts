/** A value axis with no data, or none that can be drawn. */
const NO_DATA: readonly number[] = [0, 1];

/** Six places hide the error of repeated decimal additions (0.1 + 0.2); -0 is shown as 0. */
function round6(value: number): number {
  return Math.round(value * 1e6) / 1e6 || 0;
}

/** The first of 1, 2, 2.5, 5 and 10 times the power of ten below x that is at least x. */
export function niceStep(x: number): number {
  const power = 10 ** Math.floor(Math.log10(x));
  for (const factor of [1, 2, 2.5, 5]) {
    if (factor * power >= x) {
      return factor * power;
    }
  }
  return 10 * power;
}

/** Round graduations covering min to max; the first is the axis's bottom, the last its top. */
export function axisTicks(min: number, max: number, count = 4): number[] {
  if (!Number.isFinite(min) || !Number.isFinite(max)) {
    return [...NO_DATA];
  }
  const span = max === min ? Math.max(Math.abs(max) * 0.1, 1) : max - min;
  const step = niceStep(span / count);
  const pad = max === min ? span / 2 : 0;
  const first = Math.floor((min - pad) / step) * step;
  const last = Math.ceil((max + pad) / step) * step;

  const ticks: number[] = [];
  // The half step absorbs the error of the repeated additions.
  for (let value = first; value <= last + step / 2; ) {
    ticks.push(round6(value));
    const next = value + step;
    // Far from zero a small step can vanish in the sum; stop rather than spin.
    if (next <= value) {
      break;
    }
    value = next;
  }
  return ticks.length < 2 ? [round6(first), round6(first + step)] : ticks;
}

/** Graduations from 0 up to the first one at or above max, for amounts. */
export function axisTicksFromZero(max: number, count = 4): number[] {
  // NaN compares false with everything: it would never reach the stop below.
  if (!Number.isFinite(max) || max <= 0) {
    return [...NO_DATA];
  }
  return ticksUpTo(max, niceStep(max / count));
}

/**
 * The same for counts: whole-number steps only, so that no graduation is a
 * fraction shown rounded (a busiest day of 1 reads 0, 1, not 0, 0, 1, 1, 1).
 */
export function countTicksFromZero(max: number, count = 4): number[] {
  if (!Number.isFinite(max) || max <= 0) {
    return [...NO_DATA];
  }
  const step = niceStep(max / count);
  // Below 1 the step becomes 1; 2.5 becomes 5, the next round whole step.
  return ticksUpTo(max, step < 1 ? 1 : Number.isInteger(step) ? step : step * 2);
}

function ticksUpTo(max: number, step: number): number[] {
  const ticks: number[] = [];
  let value = 0;
  for (;;) {
    const tick = round6(value);
    ticks.push(tick);
    if (value >= max) {
      return ticks;
    }
    value += step;
  }
}
