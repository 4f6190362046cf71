import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { type Client, launchBrowser, openClient, sessionStorageOf } from '../support/client';
import { sessionOf } from '../support/session';
import { standIn } from '../support/stand-in';

let browser: Browser;

before(async () => {
  await standIn.reset();
  browser = await launchBrowser();
});
after(() => browser?.close());

/** Who opens the client: nobody, a demo account, or a demo account's tokens with other roles. */
type Who = 'signed out' | string | { tokensOf: string; roles: string[] };

async function storageFor(who: Who): Promise<Record<string, string>> {
  if (who === 'signed out') return {};
  if (typeof who === 'string') return sessionStorageOf(await sessionOf(who));
  return sessionStorageOf(await sessionOf(who.tokensOf), { roles: who.roles });
}

function describeWho(who: Who): string {
  return typeof who === 'object' ? `roles [${who.roles.join(', ')}]` : who;
}

async function landing(who: Who, address: string): Promise<Client> {
  const client = await openClient(browser, { storage: { clinic_language: 'en', ...(await storageFor(who)) } });
  await client.open(address);
  return client;
}

// The page components of the placeholders, by the address they answer.
const PAGE: Record<string, string> = {
  '/login': 'app-login',
  '/reset-password': 'app-reset-password',
  '/dashboard': 'app-dashboard',
  '/patients': 'app-patient-list',
  '/billing': 'app-invoice-list',
  '/payments': 'app-payment-list',
  '/visitors': 'app-visitor-registry',
  '/staff': 'app-staff-list',
  '/pharmacy': 'app-medication-list',
  '/laboratory': 'app-lab-order-list',
  '/laboratory/orders/5': 'app-lab-order-detail',
  '/hospitalization': 'app-ward-board',
  '/hospitalization/stays': 'app-stay-list',
  '/hospitalization/stays/7': 'app-stay-detail',
  '/medical-records': 'app-medical-record-list',
  '/consultations': 'app-consultation-list',
  '/prescriptions': 'app-prescription-list',
  '/portal/appointments': 'app-portal-appointments',
  '/portal/invoices': 'app-portal-invoices',
};

describe('routes and guards', () => {
  describe('signed out', () => {
    for (const { address, returnUrl } of [
      { address: '/patients?page=2', returnUrl: '/patients?page=2' },
      // The home-page redirect comes first, so "/" is remembered as the dashboard.
      { address: '/', returnUrl: '/dashboard' },
      { address: '/no/such/page', returnUrl: '/dashboard' },
      { address: '/hospitalization/stays/7', returnUrl: '/hospitalization/stays/7' },
      { address: '/portal/invoices', returnUrl: '/portal/invoices' },
    ]) {
      it(`${address} → sign-in with returnUrl ${returnUrl}`, async () => {
        const client = await landing('signed out', address);
        try {
          const url = new URL(client.page.url());
          assert.equal(url.pathname, '/login');
          assert.equal(url.searchParams.get('returnUrl'), returnUrl);
          await client.page.waitForSelector('app-login');
        } finally {
          await client.close();
        }
      });
    }

    it('/reset-password opens without a session', async () => {
      const client = await landing('signed out', '/reset-password');
      try {
        assert.equal(client.path(), '/reset-password');
      } finally {
        await client.close();
      }
    });
  });

  describe('signed in', () => {
    const cases: { who: Who; address: string; lands: string }[] = [
      // Home pages of the primary role.
      ...['/', '/dashboard'].flatMap((address) => [
        { who: 'nurse', address, lands: '/hospitalization' },
        { who: 'labtech', address, lands: '/laboratory' },
        { who: 'pharmacist', address, lands: '/pharmacy' },
        { who: 'doctor', address, lands: '/dashboard' },
        { who: 'secretary', address, lands: '/dashboard' },
        { who: 'accountant', address, lands: '/dashboard' },
        { who: 'admin', address, lands: '/dashboard' },
      ]),
      { who: 'nurse', address: '/no/such/page', lands: '/hospitalization' },
      { who: 'admin', address: '/patients?page=2', lands: '/patients?page=2' },
      { who: 'nurse', address: '/patients', lands: '/patients' },
      // Pages closed to a role lead home.
      { who: 'admin', address: '/medical-records', lands: '/dashboard' },
      { who: 'doctor', address: '/medical-records', lands: '/medical-records' },
      { who: 'admin', address: '/consultations', lands: '/consultations' },
      { who: 'admin', address: '/prescriptions', lands: '/prescriptions' },
      { who: 'secretary', address: '/consultations', lands: '/dashboard' },
      { who: 'accountant', address: '/hospitalization/stays/7', lands: '/hospitalization/stays/7' },
      { who: 'accountant', address: '/hospitalization', lands: '/dashboard' },
      { who: 'labtech', address: '/laboratory/orders/5', lands: '/laboratory/orders/5' },
      { who: 'nurse', address: '/laboratory/orders/5', lands: '/hospitalization' },
      { who: 'pharmacist', address: '/billing', lands: '/pharmacy' },
      { who: 'nurse', address: '/staff', lands: '/hospitalization' },
      // Several roles: any one of them opens a page; the first by priority decides home.
      { who: 'manager', address: '/', lands: '/dashboard' },
      { who: 'manager', address: '/staff', lands: '/staff' },
      { who: 'manager', address: '/hospitalization/stays', lands: '/hospitalization/stays' },
      { who: { tokensOf: 'secretary', roles: ['secretary', 'accountant'] }, address: '/', lands: '/dashboard' },
      { who: { tokensOf: 'secretary', roles: ['secretary', 'accountant'] }, address: '/payments', lands: '/payments' },
      { who: { tokensOf: 'secretary', roles: ['secretary', 'accountant'] }, address: '/visitors', lands: '/visitors' },
      { who: { tokensOf: 'nurse', roles: ['nurse', 'pharmacist'] }, address: '/', lands: '/pharmacy' },
      { who: { tokensOf: 'nurse', roles: ['nurse', 'pharmacist'] }, address: '/hospitalization', lands: '/hospitalization' },
      // Patients live in the portal, whatever else they are.
      { who: 'patient', address: '/', lands: '/portal/appointments' },
      { who: 'patient', address: '/patients', lands: '/portal/appointments' },
      { who: 'patient', address: '/portal/invoices', lands: '/portal/invoices' },
      { who: { tokensOf: 'doctor', roles: ['patient', 'doctor'] }, address: '/dashboard', lands: '/portal/appointments' },
      { who: { tokensOf: 'doctor', roles: ['doctor', 'patient'] }, address: '/consultations', lands: '/portal/appointments' },
      { who: { tokensOf: 'doctor', roles: ['doctor', 'patient'] }, address: '/portal/invoices', lands: '/portal/invoices' },
      // Staff never enter the portal; signed-in users skip the account pages.
      { who: 'secretary', address: '/portal', lands: '/dashboard' },
      { who: 'nurse', address: '/portal/invoices', lands: '/hospitalization' },
      ...['/login', '/register', '/forgot-password', '/activate'].map((address) => ({
        who: 'admin' as Who,
        address,
        lands: '/dashboard',
      })),
      { who: 'patient', address: '/login', lands: '/portal/appointments' },
      { who: 'admin', address: '/reset-password', lands: '/reset-password' },
    ];

    for (const { who, address, lands } of cases) {
      it(`${describeWho(who)}: ${address} → ${lands}`, async () => {
        const client = await landing(who, address);
        try {
          assert.equal(client.path(), lands);
          const page = PAGE[lands.split('?')[0]];
          if (page) await client.page.waitForSelector(page, { timeout: 10_000 });
        } finally {
          await client.close();
        }
      });
    }
  });

  describe('an account without a usable role', () => {
    for (const { who, address } of [
      { who: 'noroles' as Who, address: '/' },
      { who: 'noroles' as Who, address: '/patients' },
      { who: 'noroles' as Who, address: '/portal' },
      { who: { tokensOf: 'nurse', roles: ['janitor'] } as Who, address: '/dashboard' },
    ]) {
      it(`${describeWho(who)} at ${address} is signed out and told why`, async () => {
        const client = await landing(who, address);
        try {
          assert.equal(client.path(), '/login');
          assert.equal(
            (await client.page.textContent('app-login [role=alert]'))?.trim(),
            "Your account has no role that Korvel can use: ask your clinic's administrator to give you one.",
          );
          const storage = await client.storage();
          assert.deepEqual(
            ['clinic_access_token', 'clinic_refresh_token', 'clinic_user'].filter((key) => key in storage),
            [],
          );
        } finally {
          await client.close();
        }
      });
    }
  });

  it('treats a stored user that does not parse as signed out', async () => {
    const session = await sessionOf('admin');
    const broken = await openClient(browser, {
      storage: { ...sessionStorageOf(session), clinic_user: '{"id":1,"roles":["clinic_ad' },
    });
    try {
      await broken.open('/');
      const url = new URL(broken.page.url());
      assert.equal(url.pathname, '/login');
      assert.equal(url.searchParams.get('returnUrl'), '/dashboard');
      assert.deepEqual(await broken.storage(), {});
    } finally {
      await broken.close();
    }
  });
});
