import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { launchBrowser, openClient } from '../support/client';
import { foregroundCalls } from '../support/fake-bridge';
import { harnessOf } from '../support/harness';

let browser: Browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

for (const inHost of [false, true]) {
  it(`the client ${inHost ? 'recognises the fake host bridge' : 'knows it runs in a plain browser'}`, async () => {
    const client = await openClient(browser, { build: 'harness', ...(inHost ? { bridge: {} } : {}) });
    try {
      await client.open('/login');
      assert.equal(await harnessOf(client.page).isDesktopShell(), inHost);
      if (inHost) {
        const answer = await client.page.evaluate(() =>
          (window as unknown as { __KORVEL_IPC__: { invoke(c: string, a: unknown): Promise<unknown> } }).__KORVEL_IPC__.invoke(
            'plugin:path|resolve_directory',
            { directory: 'AppCache' },
          ),
        );
        assert.equal(answer, null);
        assert.deepEqual(await foregroundCalls(client.page), [
          { command: 'plugin:path|resolve_directory', args: { directory: 'AppCache' } },
        ]);
      }
    } finally {
      await client.close();
    }
  });
}
