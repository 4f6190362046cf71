/**
 * The one place in the client that talks to the desktop host's command
 * bridge. Whether the client runs inside the host at all is for
 * `isDesktopShell` to say; callers ask it first and come here only when it
 * answered true.
 */

import { BRIDGE_GLOBAL } from './bridge-protocol';

/** A command's argument: a JSON object, or raw bytes (sent as the request body). */
export type NativeArgs = Record<string, unknown> | ArrayBuffer | ArrayBufferView;

export interface InvokeOptions {
  /** Extra request headers; the file-writing command takes its path and options this way. */
  headers?: Record<string, string>;
}

/**
 * A stream of messages from the host for one command. It is handed to the
 * command as an argument; the bridge replaces it by its own reference.
 */
export interface NativeChannel {
  readonly id: number;
}

interface HostBridge {
  invoke(command: string, args?: unknown, options?: InvokeOptions): Promise<unknown>;
  Channel?: new (onmessage: (message: unknown) => void) => NativeChannel;
}

function hostBridge(): HostBridge | undefined {
  return (window as unknown as Record<string, HostBridge | undefined>)[BRIDGE_GLOBAL];
}

/**
 * Sends a native command ("plugin:group|command") and resolves with the
 * host's answer; a refusal or failure rejects with the host's text.
 */
export function invoke<T = unknown>(command: string, args?: NativeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) {
    return Promise.reject(new Error(`the desktop host's command bridge is missing (${command})`));
  }
  // Called on the bridge object: the host's `invoke` is a plain function, but a
  // stand-in may rely on `this`.
  return bridge.invoke(command, args, options) as Promise<T>;
}

/** A channel whose messages, in the host's order, go to `onMessage`. */
export function createChannel<T = unknown>(onMessage: (message: T) => void): NativeChannel {
  const Channel = hostBridge()?.Channel;
  if (!Channel) throw new Error("the desktop host's command bridge offers no channel");
  return new Channel(onMessage as (message: unknown) => void);
}
