/**
 * Clinic registration against the stand-in: the phone checked against the
 * chosen country at once, the doctor fields' rules, the terms, a server
 * error under its field, and a new clinic that lands signed in on its own,
 * empty lists.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { type Client, closing, openClient } from '../support/client';
import { choose, pause } from '../support/page';
import { ListPageHarness, RecordDialogHarness } from '../support/harnesses';
import { bodiesTo } from '../support/api-calls';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

async function openRegistration(lang: 'fr' | 'en', inHost = false): Promise<Client> {
  const client = await openClient(browser, { storage: { clinic_language: lang }, ...(inHost ? { bridge: {} } : {}) });
  await client.open('/register');
  await client.page.locator('app-register-clinic form').waitFor();
  return client;
}

/** The clinic and its administrator as the English form asks for them; the user name is each test's own. */
const PORT_CLINIC = {
  'Clinic name': 'Clinique du Port',
  'First name': 'Awa',
  'Last name': 'Sarr',
  Email: 'awa.sarr@port.sn',
  Password: 'Baobab-2026!',
};

describe('the registration form', () => {
  it('re-checks the phone on a country change, requires the doctor fields only while ticked, asks for the terms (fr)', async () => {
    await closing(openRegistration('fr'), async (client) => {
      const { page } = client;
      const form = page.locator('app-register-clinic');
      const phone = form.locator('.clinic-phone input');
      await phone.fill('77 123 45 67');
      await phone.blur();
      assert.equal(await form.locator('.clinic-phone mat-error').count(), 0);
      await choose(page, 'app-register-clinic .country mat-select', 'États-Unis');
      await form.locator('.clinic-phone mat-error', { hasText: 'Numéro de téléphone invalide pour le pays choisi.' }).waitFor();
      await choose(page, 'app-register-clinic .country mat-select', 'Sénégal');
      await form.locator('.clinic-phone mat-error').waitFor({ state: 'detached' });

      await form.locator('.is-doctor input').check();
      await form.locator('.doctor-specialty input').fill('   ');
      await form.locator('app-submit-button button').click();
      await form.locator('.doctor-specialty mat-error', { hasText: 'Spécialité requise' }).waitFor();
      await form.locator('.terms-error', { hasText: "Vous devez accepter les conditions d'utilisation pour créer votre clinique." }).waitFor();
      assert.equal(await form.locator('.accept-terms').getAttribute('aria-invalid'), 'true');
      // An address without an at sign is the server's to judge.
      await form.locator('.email input').fill('moussa.example.sn');
      await form.locator('.email input').blur();
      assert.equal(await form.locator('.email mat-error').count(), 0);

      await form.locator('.is-doctor input').uncheck();
      // The page draws the change in its next round, not in the click itself.
      await form.locator('.doctor-specialty').waitFor({ state: 'detached' });
      await pause(100);
      assert.deepEqual(bodiesTo(client, 'POST', '/accounts/clinics/register/'), []);
    });
  });

  it('links the terms and privacy pages in a browser, and shows their addresses as text in the host (en)', async () => {
    await closing(openRegistration('en'), async (inBrowser) => {
      const links = inBrowser.page.locator('app-register-clinic .accept-terms a');
      assert.deepEqual(await links.evaluateAll((anchors) => anchors.map((a) => [a.getAttribute('target'), a.getAttribute('rel')])), [
        ['_blank', 'noopener noreferrer'],
        ['_blank', 'noopener noreferrer'],
      ]);
      assert.match((await links.first().getAttribute('href')) ?? '', /\/en\/terms\/$/);
    });
    // The host lets no outside address through its opener: the addresses are there to be copied.
    await closing(openRegistration('en', true), async (inHost) => {
      const terms = inHost.page.locator('app-register-clinic .accept-terms');
      assert.equal(await terms.locator('a').count(), 0);
      const addresses = (await terms.locator('.address').allTextContents()).map((text) => text.trim());
      assert.equal(addresses.length, 2);
      assert.match(addresses[0]!, /\/en\/terms\/$/);
      assert.match(addresses[1]!, /\/en\/privacy\/$/);
    });
  });

  it('shows a taken user name under its field until it is edited (en)', async () => {
    await closing(openRegistration('en'), async (client) => {
      const { page } = client;
      const registration = new RecordDialogHarness(page, 'app-register-clinic');
      const form = registration.root;
      await registration.fillIn({ ...PORT_CLINIC, Username: 'admin' });
      await form.locator('.accept-terms input').check();
      await registration.save();
      await form.locator('.username mat-error', { hasText: 'This username is already taken.' }).waitFor();
      assert.equal(client.path(), '/register');
      await form.locator('.username input').fill('asarr');
      await form.locator('.username mat-error').waitFor({ state: 'detached' });
    });
  });

  it('registers a clinic whose administrator is a doctor and lands on lists of the new clinic only (en)', async () => {
    await closing(openRegistration('en'), async (client) => {
      const { page } = client;
      const registration = new RecordDialogHarness(page, 'app-register-clinic');
      const form = registration.root;
      await registration.fillIn({ ...PORT_CLINIC, 'Phone (optional)': '77 123 45 67', Username: 'asarr' });
      await form.locator('.is-doctor input').check();
      await registration.fillIn({ Specialty: 'Pédiatrie ', 'Professional ID': 'ONMS-77' });
      await form.locator('.accept-terms input').check();
      await registration.save();
      await page.waitForURL((url) => url.pathname !== '/register');
      assert.deepEqual(bodiesTo(client, 'POST', '/accounts/clinics/register/'), [
        {
          clinic_name: 'Clinique du Port',
          clinic_email: '',
          clinic_phone: '+221771234567',
          username: 'asarr',
          email: 'awa.sarr@port.sn',
          first_name: 'Awa',
          last_name: 'Sarr',
          password: 'Baobab-2026!',
          accept_terms: true,
          is_doctor: true,
          doctor_specialty: 'Pédiatrie ',
          doctor_professional_number: 'ONMS-77',
          clinic_country: 'SN',
        },
      ]);
      assert.equal(client.path(), '/dashboard');

      await client.open('/doctors');
      await new ListPageHarness(page, 'app-doctor-list').settled();
      assert.deepEqual(
        (await page.locator('app-doctor-list td.name').allTextContents()).map((name) => name.trim()),
        ['Awa Sarr'],
      );
      await client.open('/patients');
      await new ListPageHarness(page, 'app-patient-list').settled();
      assert.equal(await page.locator('app-patient-list tr.mat-mdc-row').count(), 0);
      await client.open('/staff');
      await new ListPageHarness(page, 'app-staff-list').settled();
      assert.deepEqual(
        (await page.locator('app-staff-list td.name').allTextContents()).map((name) => name.trim()),
        ['Awa Sarr'],
      );
    });
  });
});
