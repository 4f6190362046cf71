import { BreakpointObserver } from '@angular/cdk/layout';
import { Signal, inject } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { map } from 'rxjs';

/** A portrait window narrower than 600 px or a landscape one narrower than 960 px. */
export const HANDSET_QUERIES = [
  '(max-width: 599.98px) and (orientation: portrait)',
  '(max-width: 959.98px) and (orientation: landscape)',
] as const;

/**
 * True while the window is handset-sized; call it once while the page is
 * built. It follows every change of the window for as long as the page lives.
 */
export function isHandset(): Signal<boolean> {
  const matches = inject(BreakpointObserver)
    .observe([...HANDSET_QUERIES])
    .pipe(map((state) => state.matches));
  return toSignal(matches, { initialValue: false });
}
