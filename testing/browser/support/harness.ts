import type { Page } from 'playwright-core';

/** What the harness build adds to the page as `window.korvelHarness`; see harness/main.ts. */
export interface HarnessCall {
  ok: boolean;
  status: number;
  message: string | null;
}

export interface HarnessCallOptions {
  method?: string;
  body?: unknown;
  context?: string;
}

export interface KorvelHarness {
  call(path: string, options?: HarnessCallOptions): Promise<HarnessCall>;
  parallel(count: number, path: string, options?: HarnessCallOptions): Promise<HarnessCall[]>;
  translate(key: string, values?: Record<string, unknown>): string;
  language(): 'fr' | 'en';
  openInPreferredLanguage(lang: string, address: string): boolean;
  navigate(address: string): Promise<boolean>;
  signIn(email: string, password: string, returnUrl?: string): Promise<void>;
  signOut(): void;
  isAuthenticated(): boolean;
  isDesktopShell(): boolean;
  /** Settle once the delivery is over, whatever became of it. */
  saveFile(bytes: number[], fileName: string, type?: string): Promise<void>;
  openPdf(bytes: number[], fileName?: string): Promise<void>;
  /** A GET of the API path for the PDF's bytes, as a PDF button sends it. */
  openPdfStream(path: string, fileName?: string): Promise<void>;
  /** Opens the scan dialog; settles with the code it closes with, or undefined when closed without one. */
  scan(): Promise<string | undefined>;
}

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
