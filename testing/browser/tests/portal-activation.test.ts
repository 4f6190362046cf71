/**
 * A patient's account activation against the stand-in: the rules of each
 * step, the birth date's last day, refusals kept in the step's line with the
 * values, Back, a full activation and its sign-in, and, signed in, the new
 * patient sees nothing of the demo patient's records, even after the demo
 * patient signed out of the same window.
 */
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser, Page } from 'playwright-core';

import { API_BASE, closing, openClient, settle } from '../support/client';
import { type Lang, api } from '../support/session';
import { STAND_IN_URL } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { SignInHarness } from '../support/harnesses';
import { CLINIC_ZONE, PATIENT, openPortal, waitForCards } from './portal-helpers';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

const PAGE = 'app-activation';
/** Awa Diop's record, not activated in the demo data. */
const AWA = { number: 'PAT-2025-00001', phone: '77 412 36 58', born: { fr: '12/04/1988', en: '4/12/1988' }, email: 'awa.diop@exemple.sn' };

const TEXT = {
  identify: { fr: 'Renseignez vos informations pour recevoir un code de vérification.', en: 'Enter your details to receive a verification code.' },
  verify: {
    fr: 'Saisissez le code reçu par e-mail, puis choisissez vos identifiants.',
    en: 'Enter the code you received by email, then choose your sign-in details.',
  },
  done: { fr: 'Votre compte patient a été activé avec succès.', en: 'Your patient account has been activated.' },
  required: {
    fr: ['Numéro patient requis', 'Téléphone requis', 'Date de naissance requise'],
    en: ['Patient ID is required', 'Phone is required', 'Date of birth is required'],
  },
  credentialsRequired: {
    fr: ['Code requis', "Nom d'utilisateur requis", 'Mot de passe requis'],
    en: ['Code is required', 'Username is required', 'Password is required'],
  },
  codeTooLong: { fr: '6 chiffres maximum', en: '6 digits maximum' },
  noMatch: {
    fr: 'Aucun patient ne correspond à ces informations. Vérifiez votre numéro patient, votre téléphone et votre date de naissance.',
    en: 'No patient matches these details. Check your patient ID, phone and date of birth.',
  },
  badCode: { fr: 'Code invalide ou expiré.', en: 'Invalid or expired code.' },
  tooShort: {
    fr: 'Ce mot de passe est trop court. Il doit contenir au moins 8 caractères.',
    en: 'This password is too short. It must contain at least 8 characters.',
  },
} as const;

async function errorsShown(page: Page): Promise<string[]> {
  return (await page.locator(`${PAGE} mat-error`).allTextContents()).map((text) => text.trim()).filter(Boolean);
}

async function formLine(page: Page): Promise<string> {
  const line = page.locator(`${PAGE} app-form-alert p`);
  await line.waitFor();
  return (await line.textContent())?.trim() ?? '';
}

async function lead(page: Page): Promise<string> {
  return (await page.locator(`${PAGE} .lead`).textContent())?.trim() ?? '';
}

async function fillIdentity(page: Page, lang: Lang, number = AWA.number): Promise<void> {
  await page.fill(`${PAGE} .patient-number input`, number);
  await page.fill(`${PAGE} .phone input`, AWA.phone);
  await page.fill(`${PAGE} .date-of-birth input`, AWA.born[lang]);
}

async function mailedCode(): Promise<string> {
  const response = await fetch(`${STAND_IN_URL}/__test__/activation-mail?email=${encodeURIComponent(AWA.email)}`);
  assert.equal(response.status, 200);
  return ((await response.json()) as { code: string }).code;
}

function activationBodies(page: Page): Record<string, unknown>[] {
  const bodies: Record<string, unknown>[] = [];
  page.on('request', (request) => {
    if (request.method() === 'POST' && request.url().startsWith(`${API_BASE}/accounts/patient/activation/`)) {
      bodies.push({ to: request.url().slice(API_BASE.length), auth: request.headers()['authorization'] ?? null, ...request.postDataJSON() });
    }
  });
  return bodies;
}

describe('activation', () => {
  for (const lang of ['fr', 'en'] as Lang[]) {
    it(`rules, a refusal kept in the line, Back, a wrong code, a weak password, then the account and its sign-in (${lang})`, async () => {
      const client = await openClient(browser, { storage: { clinic_language: lang }, timeZone: CLINIC_ZONE });
      try {
        const page = client.page;
        await client.open('/activate');
        const bodies = activationBodies(page);
        assert.equal(await lead(page), TEXT.identify[lang]);
        // The calendar ends today.
        const max = await page.locator(`${PAGE} .date-of-birth input`).getAttribute('max');
        assert.equal(max, await page.evaluate(() => {
          const now = new Date();
          return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
        }));

        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        await page.waitForFunction((selector) => document.querySelectorAll(`${selector} mat-error`).length === 3, PAGE);
        assert.deepEqual(await errorsShown(page), TEXT.required[lang]);
        assert.deepEqual(bodies, []);

        await fillIdentity(page, lang, 'PAT-2025-00002');
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        assert.equal(await formLine(page), TEXT.noMatch[lang]);
        assert.equal(await lead(page), TEXT.identify[lang]);
        assert.equal(await page.inputValue(`${PAGE} .phone input`), AWA.phone);
        assert.deepEqual(await errorsShown(page), []);

        await page.fill(`${PAGE} .patient-number input`, AWA.number);
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        await page.locator(`${PAGE} form.verify`).waitFor();
        assert.equal(await lead(page), TEXT.verify[lang]);
        const identity = { patient_number: AWA.number, phone: AWA.phone, date_of_birth: '1988-04-12' };
        assert.deepEqual(bodies[1], { to: '/accounts/patient/activation/request/', auth: null, ...identity });

        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        await page.waitForFunction((selector) => document.querySelectorAll(`${selector} mat-error`).length === 3, PAGE);
        assert.deepEqual(await errorsShown(page), TEXT.credentialsRequired[lang]);
        // Seven characters: the field keeps them and says that six is the most.
        await page.fill(`${PAGE} .code input`, '1234567');
        await page.locator(`${PAGE} .code mat-error`, { hasText: TEXT.codeTooLong[lang] }).waitFor();
        assert.equal(await page.inputValue(`${PAGE} .code input`), '1234567');

        // Back: the identity stays, the credentials go.
        await page.fill(`${PAGE} .username input`, 'awa.diop');
        await page.fill(`${PAGE} .password input`, 'secret');
        await page.click(`${PAGE} button.back-button`);
        await page.locator(`${PAGE} form.identify`).waitFor();
        assert.deepEqual(
          [await page.inputValue(`${PAGE} .patient-number input`), await page.inputValue(`${PAGE} .phone input`), await page.inputValue(`${PAGE} .date-of-birth input`)],
          [AWA.number, AWA.phone, AWA.born[lang]],
        );
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        await page.locator(`${PAGE} form.verify`).waitFor();
        assert.deepEqual([await page.inputValue(`${PAGE} .code input`), await page.inputValue(`${PAGE} .username input`), await page.inputValue(`${PAGE} .password input`)], ['', '', '']);
        assert.deepEqual(await errorsShown(page), []);

        const code = await mailedCode();
        // Six letters pass the page's rules: the server judges them.
        await page.fill(`${PAGE} .code input`, 'ABCDEF');
        await page.fill(`${PAGE} .username input`, 'awa.diop');
        await page.fill(`${PAGE} .password input`, 'Baobab-2026');
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        assert.equal(await formLine(page), TEXT.badCode[lang]);
        assert.equal(await page.inputValue(`${PAGE} .username input`), 'awa.diop');

        await page.fill(`${PAGE} .code input`, code);
        await page.fill(`${PAGE} .password input`, 'court');
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        assert.equal(await formLine(page), TEXT.tooShort[lang]);
        assert.deepEqual(await errorsShown(page), []);

        await page.fill(`${PAGE} .password input`, 'Baobab-2026');
        await page.click(`${PAGE} ${SUBMIT_BUTTON}`);
        await page.locator(`${PAGE} .status-success`, { hasText: TEXT.done[lang] }).waitFor();
        assert.deepEqual(bodies.at(-1), { to: '/accounts/patient/activation/verify/', auth: null, ...identity, code, username: 'awa.diop', password: 'Baobab-2026' });

        await page.click(`${PAGE} a.sign-in`);
        await page.locator('app-login').waitFor();
        const left = page.waitForURL((url) => url.pathname !== '/login');
        await new SignInHarness(page).submit(AWA.email, 'Baobab-2026');
        await left;
        await settle(page);
        await waitForCards(page, 'app-portal-appointments');
        assert.equal(client.path(), '/portal/appointments');
      } finally {
        await client.close();
      }
    });
  }

  it('a signed-in user who opens the page lands on the home page', async () => {
    await closing(openPortal(browser, '/activate', { lang: 'fr' }), async (client) => {
      await client.page.locator('app-portal-shell').waitFor();
      assert.equal(await client.page.locator(PAGE).count(), 0);
    });
  });
});

describe('two patients on one window', () => {
  it('after the first signs out, the second sees his or her own records and none of the first', async () => {
    // Awa gets an account through the API, as the page would make it.
    const identity = { patient_number: AWA.number, phone: '+221774123658', date_of_birth: '1988-04-12' };
    const call = async (path: string, body: unknown) =>
      fetch(`${STAND_IN_URL}/api/v1${path}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    assert.equal((await call('/accounts/patient/activation/request/', identity)).status, 200);
    assert.equal((await call('/accounts/patient/activation/verify/', { ...identity, code: await mailedCode(), username: 'awa', password: 'Baobab-2026' })).status, 201);
    const awa = (await (await call('/auth/token/', { email: AWA.email, password: 'Baobab-2026' })).json()) as { access: string };
    const numbersOf = async (token: string | null, username?: string) => {
      const rows = username
        ? await api<{ results: { number: string | null }[] }>(username, 'GET', '/billing/?page=1')
        : ((await (await fetch(`${STAND_IN_URL}/api/v1/billing/?page=1`, { headers: { authorization: `Bearer ${token}` } })).json()) as { results: { number: string | null }[] });
      return rows.results.map((row) => row.number).filter((number): number is string => !!number);
    };
    const ousmaneInvoices = await numbersOf(null, PATIENT);
    const awaInvoices = await numbersOf(awa.access);
    assert.ok(ousmaneInvoices.length > 0);

    await closing(openPortal(browser, '/portal/invoices', { lang: 'en' }), async (client) => {
      const page = client.page;
      await waitForCards(page, 'app-portal-invoices');
      const shown = async () => (await page.locator('app-portal-invoices .number').allTextContents()).map((text) => text.trim()).filter((text) => text !== 'Draft');
      assert.deepEqual(await shown(), ousmaneInvoices);
      await page.click('app-portal-shell button.account');
      await page.click('.mat-mdc-menu-panel button.logout');
      await page.locator('app-login').waitFor();
      const left = page.waitForURL((url) => url.pathname !== '/login');
      await new SignInHarness(page).submit(AWA.email, 'Baobab-2026');
      await left;
      await settle(page);
      assert.equal((await page.locator('app-portal-shell button.account .account-name').textContent())?.trim(), 'Awa');
      await page.click('app-portal-shell a.menu-item[href="/portal/invoices"]');
      await waitForCards(page, 'app-portal-invoices');
      const awaShown = await shown();
      assert.deepEqual(awaShown, awaInvoices);
      assert.deepEqual(awaShown.filter((number) => ousmaneInvoices.includes(number)), []);
      await page.click('app-portal-shell a.menu-item[href="/portal/medical-record"]');
      await page.locator('app-portal-medical-record .record, app-portal-medical-record app-list-empty-state').first().waitFor();
      assert.ok(!((await page.locator('app-portal-medical-record').textContent()) ?? '').includes('Paludisme simple en 2024.'));
    });
  });
});
