import { afterEach, describe, expect, it, vi } from 'vitest';

import { BRIDGE_GLOBAL } from './bridge-protocol';
import { createChannel, invoke } from './native-bridge';

const ipcWindow = window as unknown as Record<string, unknown>;

afterEach(() => {
  delete ipcWindow[BRIDGE_GLOBAL];
});

describe('invoke', () => {
  it('hands the command, its argument and its headers to the host and gives back its answer', async () => {
    const hostInvoke = vi.fn().mockResolvedValue('C:\\Users\\awa\\Downloads');
    ipcWindow[BRIDGE_GLOBAL] = { invoke: hostInvoke };
    const bytes = new Uint8Array([1, 2]);

    await expect(invoke('plugin:path|resolve_directory', { directory: 7 })).resolves.toBe('C:\\Users\\awa\\Downloads');
    await invoke('plugin:fs|write_file', bytes, { headers: { path: 'a.pdf' } });

    expect(hostInvoke.mock.calls).toEqual([
      ['plugin:path|resolve_directory', { directory: 7 }, undefined],
      ['plugin:fs|write_file', bytes, { headers: { path: 'a.pdf' } }],
    ]);
  });

  it("rejects with the host's refusal text", async () => {
    ipcWindow[BRIDGE_GLOBAL] = {
      invoke: (command: string) => Promise.reject(`Command ${command} not allowed by ACL`),
    };

    await expect(invoke('plugin:fs|read_file', { path: 'x' })).rejects.toBe(
      'Command plugin:fs|read_file not allowed by ACL',
    );
  });

  it('rejects, rather than throwing, when there is no host bridge', async () => {
    let pending: Promise<unknown> | undefined;
    expect(() => (pending = invoke('plugin:fs|mkdir', { path: 'documents' }))).not.toThrow();
    await expect(pending).rejects.toThrow('plugin:fs|mkdir');
  });
});

describe('createChannel', () => {
  it("makes the host's channel, which passes the host's messages on", () => {
    class HostChannel {
      readonly id = 41;
      constructor(readonly onmessage: (message: unknown) => void) {}
    }
    ipcWindow[BRIDGE_GLOBAL] = { invoke: vi.fn(), Channel: HostChannel };
    const received: unknown[] = [];

    const channel = createChannel((message) => received.push(message));
    (channel as HostChannel).onmessage({ event: 'Started' });

    expect(channel).toBeInstanceOf(HostChannel);
    expect(received).toEqual([{ event: 'Started' }]);
  });

  it('throws when there is no host bridge', () => {
    expect(() => createChannel(() => undefined)).toThrow();
  });
});
