import assert from 'node:assert/strict';
import { it } from 'node:test';

import type { Browser } from 'playwright-core';

import { openClient } from '../support/client';
import { BRIDGE_GLOBAL, COMMANDS, foregroundCalls } from '../support/fake-bridge';
import { harnessOf } from '../support/harness';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

for (const inHost of [false, true]) {
  it(`the client ${inHost ? 'recognises the fake host bridge' : 'knows it runs in a plain browser'}`, async () => {
    const client = await openClient(browser, { build: 'harness', ...(inHost ? { bridge: {} } : {}) });
    try {
      await client.open('/login');
      assert.equal(await harnessOf(client.page).isDesktopShell(), inHost);
      if (inHost) {
        type Ipc = { invoke(c: string, a: unknown): Promise<unknown> };
        const answer = await client.page.evaluate(
          ([global, command]) => (window as unknown as Record<string, Ipc>)[global].invoke(command, { directory: 'AppCache' }),
          [BRIDGE_GLOBAL, COMMANDS.resolveDirectory] as const,
        );
        assert.equal(answer, null);
        assert.deepEqual(await foregroundCalls(client.page), [
          { command: COMMANDS.resolveDirectory, args: { directory: 'AppCache' } },
        ]);
      }
    } finally {
      await client.close();
    }
  });
}
