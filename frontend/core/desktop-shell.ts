import { PRESENCE_FLAG } from './native/bridge-protocol';

/**
 * True when the page runs inside the Korvel desktop host, whose bridge script
 * sets this flag before the client starts. Only a real boolean counts, so a
 * stray value left by something else never routes calls to a missing bridge.
 */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && (window as unknown as Record<string, unknown>)[PRESENCE_FLAG] === true;
}
