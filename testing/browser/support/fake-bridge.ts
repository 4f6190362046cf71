/**
 * A stand-in for the desktop host's page scripts, for tests of the client's
 * host-only paths (saving and opening documents, the update prompt) in a plain
 * browser. Like the host, it defines the presence flag and a frozen bridge
 * global (`__KORVEL_IPC__`) with `invoke(command, args)` before any page
 * script runs; instead of reaching a host it records each call (with the
 * headers a caller adds, as a file write does) and answers from a table that
 * the test sets. Its `Channel`, as the host's, stands in an argument for its
 * own reference (the channel prefix, "__CHANNEL__:", and its number); the test
 * sends the messages itself. Every name comes from the host's protocol file,
 * as the host's and the client's do.
 */
import type { BrowserContext, Page } from 'playwright-core';

import protocol from '../../../src/core/bridge/protocol.json';
import { addClientScript } from './client-scripts';

/** The commands the client sends, by what they do ("plugin:group|command"). */
export const COMMANDS = protocol.commands;

/** The global the client invokes the host through, and a channel reference's prefix. */
export const BRIDGE_GLOBAL = protocol.bridgeGlobal;
export const CHANNEL_PREFIX = protocol.channelPrefix;

/** What `invoke` gives back for one command: a value, or a rejection with `error`. */
export type BridgeAnswer = { value: unknown } | { error: unknown };

export interface BridgeCall {
  command: string;
  /** The argument object; bytes (file contents) are recorded as a plain list of numbers. */
  args: unknown;
  /** The request headers the caller added (a file write's path and options); absent when none. */
  headers?: Record<string, string>;
}

interface FakeBridgeState {
  calls: BridgeCall[];
  answers: Record<string, BridgeAnswer>;
  channels: Record<number, { onmessage(message: unknown): void }>;
}

// Page source rather than a function: functions handed to the page would
// carry the helpers that the TypeScript loader adds around them.
function installScript(answers: Record<string, BridgeAnswer>): string {
  const literal = (value: unknown) => JSON.stringify(value);
  return `{
    const state = { calls: [], answers: ${literal(answers)}, channels: {} };
    let lastChannel = 0;
    class Channel {
      constructor(onmessage) {
        this.onmessage = onmessage;
        this.id = ++lastChannel;
        state.channels[this.id] = this;
      }
      toIPC() {
        return ${literal(protocol.channelPrefix)} + this.id;
      }
    }
    const withChannels = (_name, value) =>
      value !== null && typeof value === 'object' && typeof value.toIPC === 'function' ? value.toIPC() : value;
    const recordable = (value) => {
      if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
      if (ArrayBuffer.isView(value)) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
      return value === undefined ? {} : JSON.parse(JSON.stringify(value, withChannels));
    };
    Object.defineProperty(window, ${literal(protocol.presenceFlag)}, { value: true, writable: false, configurable: false });
    Object.defineProperty(window, ${literal(protocol.bridgeGlobal)}, {
      value: Object.freeze({
        os: ${literal(protocol.os)},
        channelFetch: ${literal(protocol.channelFetch)},
        invoke(command, args, options) {
          const call = { command, args: recordable(args) };
          if (options && options.headers) call.headers = { ...options.headers };
          state.calls.push(call);
          const answer = state.answers[command];
          if (answer && 'error' in answer) return Promise.reject(answer.error);
          return Promise.resolve(answer ? answer.value : null);
        },
        Channel,
      }),
      writable: false,
      configurable: false,
    });
    Object.defineProperty(window, '__KORVEL_FAKE_BRIDGE__', { value: state });
  }`;
}

/** Makes the pages of `client` (see client-scripts.ts) believe they run inside the desktop host. */
export async function installFakeBridge(
  context: BrowserContext,
  client: string,
  answers: Record<string, BridgeAnswer> = {},
): Promise<void> {
  await addClientScript(context, client, installScript(answers));
}

/** The commands the page has sent so far, in order. */
export function bridgeCalls(page: Page): Promise<BridgeCall[]> {
  return page.evaluate(
    () => (window as unknown as { __KORVEL_FAKE_BRIDGE__: FakeBridgeState }).__KORVEL_FAKE_BRIDGE__.calls,
  );
}

/** Sets or replaces the answer to one command for the rest of the page's life. */
export function setBridgeAnswer(page: Page, command: string, answer: BridgeAnswer): Promise<void> {
  return page.evaluate(
    ([name, value]) => {
      (window as unknown as { __KORVEL_FAKE_BRIDGE__: FakeBridgeState }).__KORVEL_FAKE_BRIDGE__.answers[name] = value;
    },
    [command, answer] as const,
  );
}

/** Delivers one message on the channel whose reference a command received (the channel prefix and its number). */
export function sendOnChannel(page: Page, reference: string, message: unknown): Promise<void> {
  return page.evaluate(
    ([ref, value]) => {
      const id = Number(ref.slice(ref.lastIndexOf(':') + 1));
      (window as unknown as { __KORVEL_FAKE_BRIDGE__: FakeBridgeState }).__KORVEL_FAKE_BRIDGE__.channels[id].onmessage(value);
    },
    [reference, message] as const,
  );
}

/**
 * Commands the client sends by itself whatever the test does (the update
 * check, 3 s after start, later on a loaded machine): a test that compares
 * the whole list of commands a page action sent leaves them out.
 */
export const BACKGROUND_COMMANDS: readonly string[] = [COMMANDS.checkUpdate];

/** The commands the page has sent so far other than the background ones, in order. */
export async function foregroundCalls(page: Page): Promise<BridgeCall[]> {
  return (await bridgeCalls(page)).filter((call) => !BACKGROUND_COMMANDS.includes(call.command));
}

/** Waits until the page has sent `count` commands other than the background ones, and gives those. */
export async function commandsSent(page: Page, count: number): Promise<BridgeCall[]> {
  await page.waitForFunction(
    ({ wanted, background }) =>
      (window as unknown as { __KORVEL_FAKE_BRIDGE__: FakeBridgeState }).__KORVEL_FAKE_BRIDGE__.calls.filter(
        (call) => !background.includes(call.command),
      ).length >= wanted,
    { wanted: count, background: BACKGROUND_COMMANDS },
  );
  return foregroundCalls(page);
}
