import type { Page } from 'playwright-core';

import type { KorvelHarness } from '../harness/korvel-harness';

export type { HarnessCall, HarnessCallOptions, KorvelHarness } from '../harness/korvel-harness';

type Remote<T> = {
  [K in keyof T]: T[K] extends (...args: infer A) => infer R ? (...args: A) => Promise<Awaited<R>> : never;
};

/** The page's harness handle, called from the test; each call runs in the page. */
export function harnessOf(page: Page): Remote<KorvelHarness> {
  return new Proxy({} as Remote<KorvelHarness>, {
    get:
      (_target, name) =>
      (...args: unknown[]) =>
        page.evaluate(
          ({ method, values }) => {
            const harness = (window as unknown as { korvelHarness: Record<string, (...a: unknown[]) => unknown> })
              .korvelHarness;
            return harness[method](...values);
          },
          { method: String(name), values: args },
        ),
  });
}
