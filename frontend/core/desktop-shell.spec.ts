import { afterEach, describe, expect, it } from 'vitest';

import { isDesktopShell } from './desktop-shell';
import { PRESENCE_FLAG as FLAG } from './native/bridge-protocol';

describe('isDesktopShell', () => {
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>)[FLAG];
  });

  it.each([
    { label: 'flag true', flag: true, expected: true },
    { label: 'flag false', flag: false, expected: false },
    { label: 'flag "true" as text', flag: 'true', expected: false },
    { label: 'flag 1', flag: 1, expected: false },
  ])('$label → $expected', ({ flag, expected }) => {
    (window as unknown as Record<string, unknown>)[FLAG] = flag;

    expect(isDesktopShell()).toBe(expected);
  });

  it('is false when the host never defined the flag', () => {
    expect(FLAG in window).toBe(false);
    expect(isDesktopShell()).toBe(false);
  });
});
