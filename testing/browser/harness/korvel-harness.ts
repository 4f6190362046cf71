/**
 * What the harness build adds to the page as `window.korvelHarness`: written
 * once for the page that provides it (main.ts) and the tests that call it.
 * Types only, so that the tests' side imports nothing of the client.
 */
export interface HarnessCall {
  ok: boolean;
  status: number;
  /** What a page would show for the failure, with `context` as its sentence. */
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
