/**
 * The portal frame: its menu and where "/portal" leads, the handset's tab bar
 * and drawer, the account button of a patient without a first name, the
 * password dialog, the language, signing out, and staff kept out of it.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { closing } from '../support/client';
import { type Lang, openAs } from '../support/session';
import { MenuHarness, chooseLanguage } from '../support/harnesses';
import { HANDSET, openPortal } from './portal-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const SHELL = 'app-portal-shell';

const TEXT = {
  menu: {
    fr: ['Mes rendez-vous', 'Mes prescriptions', 'Mes résultats', 'Mes factures', 'Mon dossier médical'],
    en: ['My appointments', 'My prescriptions', 'My results', 'My invoices', 'My medical record'],
  },
  brand: { fr: 'Espace patient', en: 'Patient portal' },
  tabs: { fr: ['RDV', 'Prescriptions', 'Résultats', 'Factures'], en: ['Appts', 'Prescriptions', 'Results', 'Invoices'] },
  password: { fr: 'Changer mon mot de passe', en: 'Change my password' },
  logout: { fr: 'Déconnexion', en: 'Log out' },
} as const;

describe('the frame', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`"/portal" shows the appointments under the five pages in order; no search, bell or help (${lang})`, async () => {
      await closing(openPortal(browser, '/portal', { lang }), async (client) => {
        const page = client.page;
        await page.locator('app-portal-appointments').waitFor();
        assert.equal(client.path(), '/portal/appointments');
        const items = await new MenuHarness(page, SHELL).entries();
        assert.deepEqual(items, TEXT.menu[lang]);
        assert.equal((await page.locator(`${SHELL} .brand-name`).textContent())?.trim(), TEXT.brand[lang]);
        assert.equal(await page.locator(`${SHELL} .brand img`).getAttribute('alt'), '');
        assert.equal(await page.locator(`${SHELL} a.menu-item.active-link`).getAttribute('href'), '/portal/appointments');
        assert.equal(await page.locator('app-global-search, app-notification-bell, app-bottom-nav').count(), 0);
        assert.equal((await page.locator(`${SHELL} button.account .account-name`).textContent())?.trim(), 'Ousmane');

        await page.click(`${SHELL} button.account`);
        const entries = (await page.locator('.mat-mdc-menu-panel .mat-mdc-menu-item-text').allTextContents()).map((text) => text.trim());
        assert.deepEqual(entries, [TEXT.password[lang], TEXT.logout[lang]]);
        await page.click('.mat-mdc-menu-panel button.change-password');
        const pane = page.locator('.cdk-overlay-pane:has(app-change-password-dialog)');
        await pane.waitFor();
        assert.deepEqual(await pane.evaluate((element) => [(element as HTMLElement).style.width, (element as HTMLElement).style.maxWidth]), ['480px', '95vw']);
      });
    });
  }

  it('on a handset: drawer closed, four tabs, the record through "more", which closes again once chosen', async () => {
    await closing(openPortal(browser, '/portal', { lang: 'fr', viewport: HANDSET }), async (client) => {
      const page = client.page;
      await page.locator('app-bottom-nav').waitFor();
      const drawer = page.locator(`${SHELL} mat-sidenav`);
      assert.equal(await drawer.evaluate((element) => element.classList.contains('mat-drawer-opened')), false);
      const tabs = (await page.locator('app-bottom-nav a.tab .label').allTextContents()).map((text) => text.trim());
      assert.deepEqual(tabs, TEXT.tabs.fr);
      const menu = new MenuHarness(page, SHELL);
      await menu.openFromBottomBar('app-bottom-nav button.tab');
      await menu.goTo('/portal/medical-record');
      await page.locator('app-portal-medical-record').waitFor();
      await menu.hidden();
      // The menu button opens it as well.
      await menu.openWithButton();
    });
  });

  it('a patient without a first name sees the username on the account button', async () => {
    const client = await openPortal(browser, '/portal', { lang: 'en', user: { first_name: '' } });
    try {
      assert.equal((await client.page.locator(`${SHELL} button.account .account-name`).textContent())?.trim(), 'patient');
    } finally {
      await client.close();
    }
  });

  it('choosing English saves it to the account and starts again in it', async () => {
    await closing(openPortal(browser, '/portal/invoices', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await chooseLanguage(page, SHELL, 'en');
      assert.equal(await page.getAttribute('html', 'lang'), 'en');
      await page.locator(`${SHELL} a.menu-item`, { hasText: 'My invoices' }).waitFor();
      assert.equal(client.path(), '/portal/invoices');
    });
  });

  it('logging out lands on the sign-in page with the session gone', async () => {
    await closing(openPortal(browser, '/portal', { lang: 'fr' }), async (client) => {
      const page = client.page;
      await page.click(`${SHELL} button.account`);
      await page.click('.mat-mdc-menu-panel button.logout');
      await page.locator('app-login').waitFor();
      assert.equal(client.path(), '/login');
      const storage = await client.storage();
      for (const key of ['clinic_access_token', 'clinic_refresh_token', 'clinic_user']) assert.equal(storage[key], undefined, key);
    });
  });
});

describe('who enters', () => {
  it('a staff member sent to "/portal" lands in the staff frame; the patient sent to a staff page lands in the portal', async () => {
    const staff = await openAs(browser, 'secretary', '/portal/invoices');
    try {
      await staff.page.locator('app-shell').waitFor();
      assert.equal(await staff.page.locator('app-portal-shell').count(), 0);
    } finally {
      await staff.close();
    }
    const patient = await openPortal(browser, '/patients', { lang: 'fr' });
    try {
      await patient.page.locator('app-portal-appointments').waitFor();
      assert.equal(patient.path(), '/portal/appointments');
    } finally {
      await patient.close();
    }
  });
});
