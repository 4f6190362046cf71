/**
 * Where a session ends on the real pages: an account with no role the client
 * can use is told why, once, whichever way the sign-in went.
 */
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { type Client, launchBrowser, openClient } from '../support/client';
import { fillSignIn, setAccountLanguage } from '../support/sign-in-page';
import { demoEmail, standIn } from '../support/stand-in';

let browser: Browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());
beforeEach(() => standIn.reset());

type Lang = 'fr' | 'en';
const SESSION_KEYS = ['clinic_access_token', 'clinic_refresh_token', 'clinic_user'];
const NO_USABLE_ROLE = {
  fr: "Votre compte n'a aucun rôle utilisable dans Korvel : demandez à l'administrateur de votre clinique de vous en attribuer un.",
  en: "Your account has no role that Korvel can use: ask your clinic's administrator to give you one.",
};

async function sessionKeys(client: Client): Promise<string[]> {
  const storage = await client.storage();
  return SESSION_KEYS.filter((key) => key in storage);
}

describe('an account without a usable role, signing in from the sign-in page', () => {
  // Same language: the sign-in moves inside the client and the guard sends it
  // back to the sign-in page already on screen. Another language: the client
  // starts again in the account's language first.
  for (const { screen, account } of [
    { screen: 'fr', account: 'fr' },
    { screen: 'en', account: 'en' },
    { screen: 'en', account: 'fr' },
    { screen: 'fr', account: 'en' },
  ] as const satisfies readonly { screen: Lang; account: Lang }[]) {
    it(`screen ${screen}, account ${account}: is signed out and told why, once`, async () => {
      await setAccountLanguage('noroles', account);
      const client = await openClient(browser, { storage: { clinic_language: screen } });
      try {
        const page = client.page;
        await client.open('/login');
        await fillSignIn(page, demoEmail('noroles'));

        const notice = page.locator('app-login .notice [role="alert"]');
        await notice.filter({ hasText: NO_USABLE_ROLE[account] }).waitFor();
        assert.equal(await notice.count(), 1);
        assert.equal(client.path().split('?')[0], '/login');
        assert.equal(await page.getAttribute('html', 'lang'), account);
        assert.deepEqual(await sessionKeys(client), []);

        // Told once: coming back to the sign-in page later shows it no more.
        await page.click('app-login a[href="/forgot-password"]');
        await page.locator('app-forgot-password').waitFor();
        await page.click('app-forgot-password a[href="/login"]');
        await page.locator('app-login form').waitFor();
        assert.equal(await notice.count(), 0);
      } finally {
        await client.close();
      }
    });
  }
});
