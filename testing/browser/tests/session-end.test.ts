/**
 * Where a session ends on the real pages: a refused renewal under an open
 * form dialog leaves nothing of the previous user's work on screen and a
 * usable sign-in page; an account with no role the client can use is told
 * why, once, whichever way the sign-in went.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { openClient, sessionKeys, sessionStorageOf } from '../support/client';
import { choose } from '../support/page';
import { setAccountLanguage } from '../support/sign-in-page';
import { demoEmail, standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { ListPageHarness, SignInHarness } from '../support/harnesses';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

type Lang = 'fr' | 'en';
const NO_USABLE_ROLE = {
  fr: "Votre compte n'a aucun rôle utilisable dans Korvel : demandez à l'administrateur de votre clinique de vous en attribuer un.",
  en: "Your account has no role that Korvel can use: ask your clinic's administrator to give you one.",
};

describe('a session that ends under an open dialog', () => {
  it('a refused renewal on Save closes the dialog before the sign-in page, which is usable at once', async () => {
    // A session of its own: the sign-out retires its refresh token on the server.
    const session = await standIn.signIn('secretary');
    const client = await openClient(browser, { storage: { clinic_language: 'fr', ...sessionStorageOf(session) } });
    try {
      const page = client.page;
      await client.open('/patients');
      await new ListPageHarness(page, 'app-patient-list').settled();
      await page.click('button.new');
      const form = page.locator('app-patient-form');
      await form.locator('mat-form-field', { hasText: 'Prénom' }).locator('input').fill('Ndèye Fatou');
      // The access token has run out, and the server refuses to renew it.
      await standIn.forceAnswer('POST', '/patients/', 401, { code: 'token_not_valid', detail: 'Token expired' }, { once: true });
      await standIn.refreshMode(401);

      // The rules of the form stop Save before it sends: fill what they ask for.
      await form.locator('mat-form-field').filter({ has: page.locator('mat-label', { hasText: /^Nom/ }) }).locator('input').fill('Sarr');
      await form.locator('mat-form-field', { hasText: 'Date de naissance' }).locator('input').fill('25/04/1990');
      await choose(page, 'app-patient-form mat-select >> nth=0', 'Femme');
      await form.locator('mat-form-field', { hasText: 'Téléphone' }).locator('input').fill('+221 77 123 45 67');
      await form.locator(SUBMIT_BUTTON).click();

      await page.locator('app-login form').waitFor();
      await page.locator('mat-dialog-container').waitFor({ state: 'detached' });
      assert.equal(await page.locator('.cdk-overlay-backdrop').count(), 0);
      assert.equal((await page.textContent('body'))?.includes('Ndèye Fatou'), false);
      // The sign-in page opens without a return address: the next person to sign in starts on their own home page.
      assert.equal(client.path(), '/login');
      assert.deepEqual(await sessionKeys(client), []);

      await standIn.refreshMode(200);
      await SignInHarness.signIn(client, 'secretary');
      assert.equal(client.path(), '/dashboard');
      await page.locator('app-dashboard').waitFor();
      assert.equal(await page.locator('mat-dialog-container').count(), 0);
    } finally {
      await client.close();
    }
  });
});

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
        await new SignInHarness(page).submit(demoEmail('noroles'));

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
