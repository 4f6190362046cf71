import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { type Client, openClient, settle } from '../support/client';
import { harnessOf } from '../support/harness';
import { DEMO_PASSWORD, demoEmail } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

/**
 * Signs the admin (account language French) in from the sign-in page as the
 * page will: `login`, then the address recorded in `returnUrl`, in the
 * account's language. Resolves once the client has settled where it went.
 */
async function signInFrom(client: Client, returnUrl: string | null): Promise<void> {
  const settled = client.page.waitForURL((url) => url.pathname !== '/login');
  // A switch of language loads a new page, which ends this evaluation.
  await harnessOf(client.page)
    .signIn(demoEmail('admin'), DEMO_PASSWORD, returnUrl ?? undefined)
    .catch(() => undefined);
  await settled;
  await settle(client.page, true);
}

async function markPage(client: Client): Promise<void> {
  await client.page.evaluate(() => Object.assign(window, { samePage: true }));
}

function isSamePage(client: Client): Promise<boolean> {
  return client.page.evaluate(() => 'samePage' in window);
}

describe('returnUrl across sign-in', () => {
  for (const { lang, reloads } of [
    { lang: 'fr', reloads: false },
    // The account speaks French: the client starts again in French, at the same address.
    { lang: 'en', reloads: true },
  ] as const) {
    it(`leads back to the page asked for (interface ${lang}, account fr)`, async () => {
      const client = await openClient(browser, { build: 'harness', storage: { clinic_language: lang } });
      try {
        await client.open('/hospitalization/stays/7?tab=notes');
        const returnUrl = new URL(client.page.url()).searchParams.get('returnUrl');
        assert.equal(returnUrl, '/hospitalization/stays/7?tab=notes');
        await markPage(client);

        await signInFrom(client, returnUrl);

        assert.equal(client.path(), '/hospitalization/stays/7?tab=notes');
        await client.page.waitForSelector('app-stay-detail');
        assert.equal(await isSamePage(client), !reloads);
        assert.equal(await client.page.getAttribute('html', 'lang'), 'fr');
        assert.equal((await client.storage())['clinic_language'], 'fr');
      } finally {
        await client.close();
      }
    });
  }

  for (const lang of ['fr', 'en'] as const) {
    for (const returnUrl of ['//evil.example/phish', 'https://evil.example/', '/\\evil.example', 'javascript:alert(1)']) {
      it(`refuses ${returnUrl} and opens the home page instead (interface ${lang})`, async () => {
        const client = await openClient(browser, { build: 'harness', storage: { clinic_language: lang } });
        try {
          await client.open(`/login?returnUrl=${encodeURIComponent(returnUrl)}`);

          await signInFrom(client, returnUrl);

          assert.equal(client.path(), '/dashboard');
          assert.equal(new URL(client.page.url()).origin, client.origin);
          assert.deepEqual(
            client.requests.filter((r) => new URL(r.url()).hostname === 'evil.example').map((r) => r.url()),
            [],
          );
        } finally {
          await client.close();
        }
      });
    }
  }

  it('opens the home page when there is no returnUrl', async () => {
    const client = await openClient(browser, { build: 'harness', storage: { clinic_language: 'fr' } });
    try {
      await client.open('/login');
      await signInFrom(client, null);
      assert.equal(client.path(), '/dashboard');
    } finally {
      await client.close();
    }
  });
});
