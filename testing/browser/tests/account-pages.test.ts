import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { apiCalls } from '../support/api-calls';
import { API_ORIGIN, type Client, openClient, settle } from '../support/client';
import { canSignIn, isSamePage, markPage, resetMailOf, setAccountLanguage } from '../support/sign-in-page';
import { DEMO_PASSWORD, demoEmail, standIn } from '../support/stand-in';
import { SUBMIT_BUTTON } from '../support/submit-button';
import { SignInHarness } from '../support/harnesses';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

type Lang = 'fr' | 'en';
const LANGS: Lang[] = ['fr', 'en'];

const TEXT = {
  refused: { fr: 'Adresse e-mail ou mot de passe incorrect.', en: 'Incorrect email address or password.' },
  unreachable: {
    fr: 'Connexion impossible. Réessayez dans un instant. Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    en: 'Unable to sign in. Please try again shortly. Server unreachable: check your internet connection and try again.',
  },
  emailInvalid: { fr: 'Adresse e-mail invalide', en: 'Invalid email address' },
  sent: {
    fr: "Si un compte correspond à cette adresse, un lien vient d'y être envoyé. Il est valable 1 heure. Pensez à regarder dans vos courriers indésirables.",
    en: 'If an account matches this address, a link has just been sent to it. It is valid for 1 hour. Remember to check your spam folder.',
  },
  incompleteLink: {
    fr: 'Ce lien est incomplet. Ouvrez le lien reçu par e-mail, ou faites une nouvelle demande.',
    en: 'This link is incomplete. Open the link you received by email, or make a new request.',
  },
  done: {
    fr: 'Votre mot de passe a été modifié. Vous pouvez maintenant vous connecter.',
    en: 'Your password has been changed. You can now sign in.',
  },
  badLink: {
    fr: 'Ce lien de réinitialisation est invalide ou a expiré. Faites une nouvelle demande.',
    en: 'This reset link is invalid or has expired. Please make a new request.',
  },
  signIn: { fr: 'Se connecter', en: 'Sign in' },
  welcome: { fr: 'Bienvenue, Aïssatou', en: 'Welcome, Aïssatou' },
};

async function signedOut(lang: Lang, path = '/login'): Promise<Client> {
  const client = await openClient(browser, { storage: { clinic_language: lang } });
  await client.open(path);
  return client;
}

async function text(client: Client, selector: string): Promise<string | null> {
  return ((await client.page.textContent(selector)) ?? '').trim() || null;
}

describe('signing in from the sign-in page', () => {
  const HOMES = [
    { account: 'admin', home: '/dashboard', page: 'app-dashboard' },
    { account: 'doctor', home: '/dashboard', page: 'app-dashboard' },
    { account: 'accountant', home: '/dashboard', page: 'app-dashboard' },
    { account: 'secretary', home: '/dashboard', page: 'app-dashboard' },
    { account: 'pharmacist', home: '/pharmacy', page: 'app-medication-list' },
    { account: 'labtech', home: '/laboratory', page: 'app-lab-order-list' },
    { account: 'nurse', home: '/hospitalization', page: 'app-ward-board' },
    { account: 'manager', home: '/dashboard', page: 'app-dashboard' },
    { account: 'patient', home: '/portal/appointments', page: 'app-portal-appointments' },
  ];

  for (const lang of LANGS) {
    for (const { account, home, page } of HOMES) {
      it(`${lang}: ${account} lands on ${home} without a reload`, async () => {
        await setAccountLanguage(account, lang);
        const client = await signedOut(lang);
        try {
          await markPage(client.page);
          await SignInHarness.signIn(client, account);

          assert.equal(client.path(), home);
          await client.page.waitForSelector(page);
          assert.equal(await isSamePage(client.page), true);
          assert.equal(await client.page.getAttribute('html', 'lang'), lang);
          assert.ok((await client.storage())['clinic_access_token']);
        } finally {
          await client.close();
        }
      });
    }
  }
});

describe('the account language at sign-in', () => {
  for (const { screen, account } of [
    { screen: 'fr', account: 'en' },
    { screen: 'en', account: 'fr' },
  ] as const) {
    it(`screen ${screen}, account ${account}: starts again in ${account} at returnUrl and keeps it`, async () => {
      await setAccountLanguage('admin', account);
      const client = await signedOut(screen, '/patients?page=2');
      try {
        assert.equal(client.path(), `/login?returnUrl=${encodeURIComponent('/patients?page=2')}`);
        await markPage(client.page);
        await SignInHarness.signIn(client, 'admin');

        assert.equal(client.path(), '/patients?page=2');
        await client.page.waitForSelector('app-patient-list');
        assert.equal(await isSamePage(client.page), false);
        assert.equal(await client.page.getAttribute('html', 'lang'), account);
        assert.equal((await client.storage())['clinic_language'], account);
        // Texts and the server's own language follow.
        await client.open('/dashboard');
        assert.equal(await text(client, 'app-dashboard h1'), TEXT.welcome[account]);
      } finally {
        await client.close();
      }
    });
  }
});

describe('returnUrl', () => {
  for (const lang of LANGS) {
    it(`${lang}: leads back to the page the guard stopped`, async () => {
      await setAccountLanguage('accountant', lang);
      const client = await signedOut(lang, '/hospitalization/stays/7?tab=notes');
      try {
        assert.equal(new URL(client.page.url()).searchParams.get('returnUrl'), '/hospitalization/stays/7?tab=notes');
        await SignInHarness.signIn(client, 'accountant');
        assert.equal(client.path(), '/hospitalization/stays/7?tab=notes');
        await client.page.waitForSelector('app-stay-detail');
      } finally {
        await client.close();
      }
    });

    for (const returnUrl of ['//evil.example/phish', 'https://evil.example/', '/\\evil.example']) {
      it(`${lang}: refuses ${returnUrl} and opens the home page`, async () => {
        await setAccountLanguage('nurse', lang);
        const client = await signedOut(lang, `/login?returnUrl=${encodeURIComponent(returnUrl)}`);
        try {
          await SignInHarness.signIn(client, 'nurse');
          assert.equal(new URL(client.page.url()).origin, client.origin);
          assert.equal(client.path(), '/hospitalization');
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
});

describe('a sign-in that does not go through', () => {
  for (const lang of LANGS) {
    it(`${lang}: a wrong password shows the server's refusal, once, and stores nothing`, async () => {
      const client = await signedOut(lang);
      try {
        await standIn.clearRequests();
        await new SignInHarness(client.page).submit(demoEmail('admin'), 'not-the-password');
        await client.page.waitForSelector('app-login .form-error');
        assert.equal(await text(client, 'app-login .form-error-text'), TEXT.refused[lang]);
        assert.equal(client.path(), '/login');
        assert.deepEqual(await apiCalls(), ['POST /api/v1/auth/token/ 401']);
        assert.equal((await client.storage())['clinic_access_token'], undefined);
      } finally {
        await client.close();
      }
    });

    it(`${lang}: an address with a blank inside is refused before anything is sent`, async () => {
      const client = await signedOut(lang);
      try {
        await standIn.clearRequests();
        await new SignInHarness(client.page).submit('admin @demo.korvel.test');
        await client.page.waitForSelector('app-login mat-error');
        assert.equal(await text(client, 'app-login mat-error'), TEXT.emailInvalid[lang]);
        assert.deepEqual(await standIn.requests(), []);
      } finally {
        await client.close();
      }
    });

    it(`${lang}: a dropped server shows the unreachable text and keeps what was typed`, async () => {
      const client = await signedOut(lang);
      try {
        await client.page.route(
          (url) => url.origin === API_ORIGIN,
          (route) => route.abort('connectionrefused'),
        );
        await new SignInHarness(client.page).submit(demoEmail('admin'));
        await client.page.waitForSelector('app-login .form-error');
        assert.equal(await text(client, 'app-login .form-error-text'), TEXT.unreachable[lang]);
        assert.equal(await client.page.inputValue('app-login input[type="email"]'), demoEmail('admin'));
        assert.equal(await client.page.inputValue('app-login input[autocomplete="current-password"]'), DEMO_PASSWORD);
        assert.equal(await client.page.isEnabled(`app-login ${SUBMIT_BUTTON}`), true);
        assert.equal((await client.storage())['clinic_access_token'], undefined);

        // Back on line, the same form goes through.
        await client.page.unrouteAll();
        const left = client.page.waitForURL((url) => url.pathname !== '/login');
        await client.page.click(`app-login ${SUBMIT_BUTTON}`);
        await left;
        await settle(client.page);
        assert.equal(client.path(), '/dashboard');
      } finally {
        await client.close();
      }
    });
  }
});

describe('password recovery', () => {
  for (const lang of LANGS) {
    it(`${lang}: a mailed link sets a new password and leaves the user signed out`, async () => {
      const client = await signedOut(lang);
      try {
        await client.page.click('a[href="/forgot-password"]');
        await client.page.waitForSelector('app-forgot-password form');
        await client.page.fill('app-forgot-password input[type="email"]', demoEmail('secretary'));
        await client.page.click(`app-forgot-password ${SUBMIT_BUTTON}`);
        await client.page.waitForSelector('app-forgot-password [role="status"]');
        assert.equal(await text(client, 'app-forgot-password [role="status"] p'), TEXT.sent[lang]);

        const mail = await resetMailOf('secretary');
        assert.ok(mail, 'the stand-in sent no mail');
        await client.open(mail.link);
        await client.page.waitForSelector('app-reset-password form');
        await client.page.fill('app-reset-password input[autocomplete="new-password"] >> nth=0', 'Baobab-Thies-2026');
        await client.page.fill('app-reset-password input[autocomplete="new-password"] >> nth=1', 'Baobab-Thies-2026');
        await client.page.click(`app-reset-password ${SUBMIT_BUTTON}`);

        await client.page.waitForSelector('app-reset-password [role="status"]');
        assert.equal(await text(client, 'app-reset-password [role="status"] p'), TEXT.done[lang]);
        assert.equal(await client.page.$('app-reset-password form'), null);
        assert.equal(await text(client, 'app-reset-password a[href="/login"]'), TEXT.signIn[lang]);
        assert.equal((await client.storage())['clinic_access_token'], undefined);
        assert.deepEqual(
          [await canSignIn('secretary', DEMO_PASSWORD), await canSignIn('secretary', 'Baobab-Thies-2026')],
          [false, true],
        );
      } finally {
        await client.close();
      }
    });

    it(`${lang}: the same confirmation for an address without an account`, async () => {
      const client = await signedOut(lang, '/forgot-password');
      try {
        await client.page.fill('app-forgot-password input[type="email"]', 'personne@ailleurs.example');
        await client.page.click(`app-forgot-password ${SUBMIT_BUTTON}`);
        await client.page.waitForSelector('app-forgot-password [role="status"]');
        assert.equal(await text(client, 'app-forgot-password [role="status"] p'), TEXT.sent[lang]);
      } finally {
        await client.close();
      }
    });

    for (const link of ['/reset-password?uid=Mg', '/reset-password?token=4f2a', '/reset-password']) {
      it(`${lang}: ${link} shows the incomplete-link state and no form`, async () => {
        const client = await signedOut(lang, link);
        try {
          assert.equal(await text(client, 'app-reset-password [role="alert"] p'), TEXT.incompleteLink[lang]);
          assert.equal(await client.page.$('app-reset-password form'), null);
          await client.page.click('app-reset-password a[href="/forgot-password"]');
          await client.page.waitForSelector('app-forgot-password');
        } finally {
          await client.close();
        }
      });
    }

    it(`${lang}: a link that is no longer good keeps the form and says so, as a 400`, async () => {
      const client = await signedOut(lang, '/reset-password?uid=Mg&token=spent');
      try {
        await standIn.clearRequests();
        await client.page.fill('app-reset-password input[autocomplete="new-password"] >> nth=0', 'Baobab-Thies-2026');
        await client.page.fill('app-reset-password input[autocomplete="new-password"] >> nth=1', 'Baobab-Thies-2026');
        await client.page.click(`app-reset-password ${SUBMIT_BUTTON}`);
        await client.page.waitForSelector('app-reset-password app-form-alert [role="alert"]');
        assert.equal(await text(client, 'app-reset-password app-form-alert [role="alert"]'), TEXT.badLink[lang]);
        assert.equal(
          await client.page.inputValue('app-reset-password input[autocomplete="new-password"] >> nth=0'),
          'Baobab-Thies-2026',
        );
        const confirm = (await standIn.requests()).filter((r) => r.path === '/api/v1/accounts/password/reset/confirm/' && r.method === 'POST');
        assert.deepEqual(confirm.map((r) => r.status), [400]);
      } finally {
        await client.close();
      }
    });
  }
});
