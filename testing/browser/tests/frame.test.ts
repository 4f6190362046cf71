import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { apiCallMade, apiCalls } from '../support/api-calls';
import { API_BASE, type Client, openClient, sessionStorageOf } from '../support/client';
import { canSignIn, isSamePage, markPage, setAccountLanguage } from '../support/sign-in-page';
import { DEMO_PASSWORD, STAND_IN_URL, standIn } from '../support/stand-in';
import { notice } from '../support/page';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { MenuHarness, SignInHarness, chooseLanguage } from '../support/harnesses';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

type Lang = 'fr' | 'en';
const LANGS: Lang[] = ['fr', 'en'];
const SESSION_KEYS = ['clinic_access_token', 'clinic_refresh_token', 'clinic_user'];
const WIDE = { width: 1280, height: 800 };
const HANDSET = { width: 390, height: 844 };

/** A 1 x 1 PNG. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==', 'base64');

async function signedIn(
  account: string,
  options: { lang?: Lang; viewport?: { width: number; height: number }; storage?: Record<string, string> } = {},
): Promise<Client> {
  const session = await standIn.signIn(account);
  const client = await openClient(browser, {
    storage: { clinic_language: options.lang ?? 'fr', ...sessionStorageOf(session), ...options.storage },
  });
  await client.page.setViewportSize(options.viewport ?? WIDE);
  await client.open('/');
  await client.page.waitForSelector('app-shell .chip');
  return client;
}

/** The side menu as its links' addresses, groups separated by "|". */
function menuOf(page: Page): Promise<string> {
  return page.evaluate(() =>
    Array.from(document.querySelectorAll('app-shell nav.menu > *'))
      .map((node) =>
        node.tagName === 'HR' ? '|' : Array.from(node.querySelectorAll('a')).map((a) => a.getAttribute('href')).join(' '),
      )
      .join(' '),
  );
}

async function openUserMenu(page: Page): Promise<void> {
  await page.click('app-shell .chip');
  await page.waitForSelector('.mat-mdc-menu-panel');
}

describe('side menu', () => {
  for (const { account, menu } of [
    {
      account: 'admin',
      menu:
        '/dashboard | /patients /appointments /visitors | /hospitalization /consultations /prescriptions /laboratory /pharmacy' +
        ' | /billing /payments | /reports /audit-log | /doctors /staff /departments /wards /lab-tests | /settings',
    },
    { account: 'accountant', menu: '/dashboard | /patients | /billing /payments /hospitalization/stays | /doctors' },
    { account: 'nurse', menu: '/hospitalization' },
    {
      account: 'manager',
      menu:
        '/dashboard | /patients /appointments /visitors | /hospitalization /consultations /prescriptions /laboratory /pharmacy' +
        ' | /billing /payments /hospitalization/stays | /reports /audit-log | /doctors /staff /departments /wards /lab-tests | /settings',
    },
  ]) {
    it(`${account}: the menu of every role held, docked open beside the page`, async () => {
      const client = await signedIn(account);
      try {
        assert.equal(await menuOf(client.page), menu);
        assert.equal(await client.page.isVisible('app-shell mat-sidenav'), true);
        assert.equal(await client.page.$('app-bottom-nav'), null);
      } finally {
        await client.close();
      }
    });
  }

  it('highlights the page open and the pages above it', async () => {
    const client = await signedIn('manager');
    try {
      await client.page.click('app-shell a[href="/hospitalization/stays"]');
      await client.page.waitForSelector('app-stay-list');
      const active = await client.page.$$eval('app-shell a.active-link', (links) => links.map((a) => a.getAttribute('href')));
      assert.deepEqual(active, ['/hospitalization', '/hospitalization/stays']);
    } finally {
      await client.close();
    }
  });
});

describe('handset', () => {
  for (const { account, tabs } of [
    { account: 'nurse', tabs: ['/hospitalization', '/notifications'] },
    { account: 'accountant', tabs: ['/dashboard', '/billing', '/payments', '/hospitalization/stays'] },
    // The primary role's tabs: the accountant's stays stay out.
    { account: 'manager', tabs: ['/dashboard', '/patients', '/appointments', '/billing'] },
  ]) {
    it(`${account}: the primary role's tabs, then "more"`, async () => {
      const client = await signedIn(account, { viewport: HANDSET });
      try {
        const links = await client.page.$$eval('app-bottom-nav a', (as) => as.map((a) => a.getAttribute('href')));
        assert.deepEqual(links, tabs);
        assert.equal(await client.page.isVisible('app-bottom-nav button.more'), true);
        assert.equal(await client.page.isVisible('app-shell mat-sidenav'), false);
      } finally {
        await client.close();
      }
    });
  }

  it('opens the drawer from "more", closes it on a choice, and re-docks it across the breakpoint', async () => {
    const client = await signedIn('admin', { viewport: HANDSET });
    try {
      const menu = new MenuHarness(client.page);
      await menu.openFromBottomBar();
      await menu.goTo('/visitors');
      await client.page.waitForSelector('app-visitor-registry');
      await menu.hidden();
      assert.equal(client.path(), '/visitors');

      await menu.openWithButton();
      await client.page.setViewportSize(WIDE);
      await client.page.waitForSelector('app-bottom-nav', { state: 'detached' });
      assert.equal(await menu.isOpen(), true);
      // A choice on a wide window leaves the menu where it is.
      await menu.goTo('/patients');
      await client.page.waitForSelector('app-patient-list');
      assert.equal(await menu.isOpen(), true);
      assert.equal(await client.page.$('app-shell .menu-button'), null);

      await client.page.setViewportSize(HANDSET);
      await client.page.waitForSelector('app-bottom-nav');
      await menu.hidden();
      // A landscape phone is a handset too: once the page is laid out at its
      // width, the tab bar stays while the test looks.
      await client.page.setViewportSize({ width: 900, height: 420 });
      await client.page.waitForFunction(() => document.querySelector('app-shell header')?.getBoundingClientRect().width === 900);
      await client.page.waitForTimeout(200);
      assert.ok(await client.page.$('app-bottom-nav'));
    } finally {
      await client.close();
    }
  });

  it('on a 500 px window: no search or name in the header, 56 px high, the identity first in the user menu', async () => {
    const client = await signedIn('admin', { viewport: { width: 500, height: 900 } });
    try {
      const header = await client.page.$eval('app-shell header', (h) => h.getBoundingClientRect().height);
      assert.equal(header, 56);
      assert.equal(await client.page.isVisible('app-shell .chip-name'), false);
      assert.equal(await client.page.isVisible('app-shell .chip .initials'), true);
      assert.equal(await client.page.isVisible('app-shell app-global-search'), false);
      await openUserMenu(client.page);
      const first = await client.page.textContent('.mat-mdc-menu-panel .identity');
      assert.match(first ?? '', /Aïssatou Diallo\s*Administrateur/);
    } finally {
      await client.close();
    }
  });
});

describe('brand line', () => {
  for (const { theme, logo } of [
    { theme: 'light', logo: '/media/clinics/1/logo-light.svg' },
    { theme: 'dark', logo: '/media/clinics/1/logo-dark.svg' },
  ]) {
    it(`shows the clinic's ${theme} logo in the ${theme} theme`, async () => {
      const client = await signedIn('nurse', { storage: { clinic_theme_preference: theme } });
      try {
        await client.page.waitForSelector('app-shell img.clinic-logo');
        const src = await client.page.getAttribute('app-shell img.clinic-logo', 'src');
        assert.equal(new URL(src!).pathname, logo);
        assert.equal(await client.page.getAttribute('app-shell img.clinic-logo', 'alt'), 'Logo de la clinique');
      } finally {
        await client.close();
      }
    });
  }
});

describe('sign-out', () => {
  for (const lang of LANGS) {
    it(`${lang}: clears the session, and the next user starts clean`, async () => {
      await setAccountLanguage('admin', lang);
      await setAccountLanguage('nurse', lang);
      const client = await openClient(browser, { storage: { clinic_language: lang } });
      try {
        await client.open('/login');
        await SignInHarness.signIn(client, 'admin');
        assert.equal(client.path(), '/dashboard');
        const adminRefresh = (await client.storage())['clinic_refresh_token'];
        // The frame reads the user again as it starts; on a slow machine that read may come late.
        await apiCallMade('GET /api/v1/accounts/me/ 200');

        await standIn.clearRequests();
        await openUserMenu(client.page);
        await client.page.click('.mat-mdc-menu-panel button.logout');
        await client.page.waitForSelector('app-login');
        assert.equal(client.path(), '/login');
        const storage = await client.storage();
        assert.deepEqual(SESSION_KEYS.filter((key) => key in storage), []);
        assert.equal(storage['clinic_language'], lang);
        // The page goes to the sign-in page without waiting for the server's answer.
        await apiCallMade('POST /api/v1/auth/logout/ 200');
        assert.deepEqual(await apiCalls(), ['POST /api/v1/auth/logout/ 200']);
        // The server has retired the session too.
        const refresh = await fetch(`${STAND_IN_URL}/api/v1/auth/token/refresh/`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ refresh: adminRefresh }),
        });
        assert.equal(refresh.status, 401);

        assert.equal(await client.page.inputValue('app-login input[type="email"]'), '');
        await SignInHarness.signIn(client, 'nurse');
        assert.equal(client.path(), '/hospitalization');
        assert.equal(await menuOf(client.page), '/hospitalization');
        assert.equal((await client.page.textContent('app-shell .chip-name'))?.trim(), 'Khady');
        assert.equal((await client.page.textContent('app-shell .chip-roles'))?.trim(), lang === 'fr' ? 'Infirmier' : 'Nurse');
      } finally {
        await client.close();
      }
    });
  }
});

describe('language menu', () => {
  it('signed out: choosing the other language starts again in it', async () => {
    const client = await openClient(browser, { storage: { clinic_language: 'fr' } });
    try {
      await client.open('/login');
      await chooseLanguage(client.page, 'app-login', 'en');
      assert.equal((await client.page.textContent('app-login h1'))?.trim(), 'Sign in');
      assert.equal((await client.storage())['clinic_language'], 'en');
    } finally {
      await client.close();
    }
  });

  it('signed in: saves the language to the account, then starts again in it', async () => {
    const client = await signedIn('admin');
    try {
      await standIn.clearRequests();
      await chooseLanguage(client.page, 'app-shell', 'en');

      assert.equal(await client.page.getAttribute('html', 'lang'), 'en');
      assert.equal((await client.storage())['clinic_language'], 'en');
      assert.equal(JSON.parse((await client.storage())['clinic_user']).language, 'en');
      const calls = await apiCalls();
      assert.equal(calls[0], 'PATCH /api/v1/accounts/me/ 200');
      const { user } = await standIn.signIn('admin');
      assert.equal(user.language, 'en');
    } finally {
      await client.close();
    }
  });

  it('signed in: when the account cannot be saved, starts again in the chosen language all the same, and says nothing', async () => {
    const client = await signedIn('admin');
    try {
      await client.page.route(`${API_BASE}/accounts/me/`, (route) =>
        route.request().method() === 'PATCH' ? route.fulfill({ status: 503, body: 'Service Unavailable' }) : route.fallback(),
      );
      await chooseLanguage(client.page, 'app-shell', 'en');

      assert.equal(await client.page.getAttribute('html', 'lang'), 'en');
      assert.equal((await client.storage())['clinic_language'], 'en');
      assert.equal(await client.page.locator('.mat-mdc-snack-bar-label').count(), 0);
      // The account keeps its language until a change goes through.
      assert.equal(JSON.parse((await client.storage())['clinic_user']).language, 'fr');
      const { user } = await standIn.signIn('admin');
      assert.equal(user.language, 'fr');
    } finally {
      await client.close();
    }
  });
});

describe('own-account dialogs', () => {
  async function openDialog(page: Page, item: string, dialog: string): Promise<void> {
    await openUserMenu(page);
    await page.click(`.mat-mdc-menu-panel button:has-text("${item}")`);
    await page.waitForSelector(dialog);
  }

  it('change password: a wrong current password is the server message, as a 400; the right one keeps the session', async () => {
    const client = await signedIn('doctor');
    try {
      await openDialog(client.page, 'Changer mon mot de passe', 'app-change-password-dialog');
      const dialog = 'app-change-password-dialog';
      await client.page.fill(`${dialog} input[autocomplete="current-password"]`, 'pas-le-bon');
      await client.page.fill(`${dialog} input[autocomplete="new-password"] >> nth=0`, 'Baobab-Thies-2026');
      await client.page.fill(`${dialog} input[autocomplete="new-password"] >> nth=1`, 'Baobab-Thies-2026');
      await standIn.clearRequests();
      await client.page.click(`${dialog} ${SUBMIT_BUTTON}`);
      await client.page.waitForSelector(`${dialog} app-form-alert [role="alert"]`);
      assert.equal(
        (await client.page.textContent(`${dialog} app-form-alert [role="alert"]`))?.trim(),
        'Le mot de passe actuel est incorrect.',
      );
      assert.deepEqual(await apiCalls(), ['POST /api/v1/accounts/me/password/ 400']);

      await client.page.fill(`${dialog} input[autocomplete="current-password"]`, DEMO_PASSWORD);
      await client.page.click(`${dialog} ${SUBMIT_BUTTON}`);
      await client.page.waitForSelector(dialog, { state: 'detached' });
      assert.match(await notice(client.page), /Mot de passe modifié\./);
      assert.deepEqual([await canSignIn('doctor', DEMO_PASSWORD), await canSignIn('doctor', 'Baobab-Thies-2026')], [false, true]);

      // Still signed in, with the tokens the change answered.
      await standIn.clearRequests();
      await client.page.click('app-shell a[href="/patients"]');
      await client.page.waitForSelector('app-patient-list');
      assert.equal((await apiCalls()).some((call) => call.endsWith(' 401')), false);
    } finally {
      await client.close();
    }
  });

  it('my photo: a saved photo shows in the chip at once', async () => {
    const client = await signedIn('nurse');
    try {
      await markPage(client.page);
      await openDialog(client.page, 'Ma photo', 'app-my-photo-dialog');
      await client.page.setInputFiles('app-my-photo-dialog input[type="file"]', {
        name: 'khady.png',
        mimeType: 'image/png',
        buffer: PNG,
      });
      await client.page.click(`app-my-photo-dialog ${SUBMIT_BUTTON}`);
      await client.page.waitForSelector('app-my-photo-dialog', { state: 'detached' });
      await client.page.waitForSelector('app-shell .chip app-avatar img');
      const src = await client.page.getAttribute('app-shell .chip app-avatar img', 'src');
      assert.match(new URL(src!).pathname, /^\/media\/accounts\/\d+\/photo-[0-9a-f]+\.png$/);
      assert.equal(await isSamePage(client.page), true);
    } finally {
      await client.close();
    }
  });
});
