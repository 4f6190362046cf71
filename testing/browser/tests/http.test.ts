import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { API_BASE, type Client, SESSION_KEYS, openClient, sessionKeys, sessionStorageOf } from '../support/client';
import { harnessOf } from '../support/harness';
import { DEMO_PASSWORD, type DemoSession, bearer, demoEmail, standIn } from '../support/stand-in';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched));

// "/reset-password" opens signed in or out and sends nothing itself, so every
// request the server sees comes from the test.
async function harnessClient(storage: Record<string, string>, lang: 'fr' | 'en' = 'en'): Promise<Client> {
  const client = await openClient(browser, { build: 'harness', storage: { clinic_language: lang, ...storage } });
  await client.open('/reset-password');
  await standIn.clearRequests();
  return client;
}

describe('request headers', () => {
  it('carry the language on API calls and the token on API calls other than sign-in and refresh', async () => {
    const session = await standIn.signIn('admin');
    const client = await harnessClient(sessionStorageOf(session));
    const harness = harnessOf(client.page);
    try {
      const sent = [
        { label: 'API call', url: `${API_BASE}/accounts/me/`, method: 'GET', body: undefined },
        {
          label: 'sign-in',
          url: `${API_BASE}/auth/token/`,
          method: 'POST',
          body: { email: demoEmail('nurse'), password: DEMO_PASSWORD },
        },
        { label: 'refresh', url: `${API_BASE}/auth/token/refresh/`, method: 'POST', body: { refresh: session.refresh } },
        { label: 'same host, outside the API', url: new URL('/media/clinic-logo.svg', API_BASE).href, method: 'GET', body: undefined },
        { label: "the client's own file", url: `${client.origin}/avatars/staff.svg?fresh`, method: 'GET', body: undefined },
      ];
      for (const { url, method, body } of sent) await harness.call(url, { method, body });

      const seen = await Promise.all(
        sent.map(async ({ label, url, method }) => {
          const request = client.requests.find((r) => r.url() === url && r.method() === method);
          assert.ok(request, `no ${method} ${url}`);
          const headers = await request.allHeaders();
          return { label, language: headers['accept-language'] ?? null, authorization: headers['authorization'] ?? null };
        }),
      );
      // Chromium sends a language list of its own on every request; the client's
      // own file shows it untouched, and the client puts its language in its place
      // on API calls only.
      const browsers = seen.at(-1)!.language;
      assert.ok(browsers !== 'en', `the browser's own list, not the client's language: ${browsers}`);
      assert.deepEqual(
        seen.map((entry) => ({ ...entry, language: entry.language === browsers ? "the browser's" : entry.language })),
        [
          { label: 'API call', language: 'en', authorization: `Bearer ${session.access}` },
          { label: 'sign-in', language: 'en', authorization: null },
          { label: 'refresh', language: 'en', authorization: null },
          { label: 'same host, outside the API', language: "the browser's", authorization: null },
          { label: "the client's own file", language: "the browser's", authorization: null },
        ],
      );
    } finally {
      await client.close();
    }
  });
});

describe('token renewal', () => {
  it('renews an expired token once for 20 parallel requests and sends each again once', async () => {
    await standIn.tokenLifetimes({ access_seconds: 1 });
    const session = await standIn.signIn('admin');
    // The renewed token must outlive the retries.
    await standIn.tokenLifetimes({ access_seconds: 300 });
    const client = await harnessClient(sessionStorageOf(session));
    try {
      await sleep(2_100);
      const results = await harnessOf(client.page).parallel(20, '/accounts/me/');

      assert.deepEqual(new Set(results.map((r) => r.ok)), new Set([true]));
      const log = await standIn.requests();
      const refreshes = log.filter((r) => r.path === '/api/v1/auth/token/refresh/');
      assert.equal(refreshes.length, 1);
      assert.equal(refreshes[0].status, 200);
      const calls = log.filter((r) => r.path === '/api/v1/accounts/me/');
      const renewed = (await client.storage())['clinic_access_token'];
      assert.notEqual(renewed, session.access);
      assert.deepEqual(
        { sent: calls.length, expired: calls.filter((r) => r.authorization === bearer(session.access) && r.status === 401).length },
        { sent: 40, expired: 20 },
      );
      assert.equal(calls.filter((r) => r.authorization === bearer(renewed) && r.status === 200).length, 20);
    } finally {
      await client.close();
    }
  });

  it('follows a sign-out in another window: no token sent, then the sign-in page', async () => {
    const session = await standIn.signIn('admin');
    const client = await harnessClient(sessionStorageOf(session));
    const other = await client.context.newPage();
    try {
      await other.goto(`${client.origin}/reset-password`);
      await other.waitForFunction(() => 'korvelHarness' in window);
      await harnessOf(other).signOut();
      await client.page.waitForFunction(() => localStorage.getItem('clinic_access_token') === null);

      const harness = harnessOf(client.page);
      assert.equal(await harness.isAuthenticated(), false);
      const result = await harness.call('/accounts/me/');

      assert.equal(result.status, 401);
      const calls = (await standIn.requests()).filter((r) => r.path === '/api/v1/accounts/me/');
      assert.deepEqual(calls.map((r) => r.authorization), [null]);
      await client.page.waitForURL(`${client.origin}/login`);
    } finally {
      await client.close();
    }
  });
});

describe('sign-out by the HTTP layer', () => {
  const cases: { label: string; refreshMode?: 400 | 401 | 503; withRefresh: boolean; status: number; signedOut: boolean }[] = [
    { label: 'refresh answered 400', refreshMode: 400, withRefresh: true, status: 400, signedOut: true },
    { label: 'refresh answered 401', refreshMode: 401, withRefresh: true, status: 401, signedOut: true },
    { label: 'no refresh token held', withRefresh: false, status: 401, signedOut: true },
    { label: 'refresh answered 503', refreshMode: 503, withRefresh: true, status: 503, signedOut: false },
  ];

  for (const { label, refreshMode, withRefresh, status, signedOut } of cases) {
    it(`${label}: ${signedOut ? 'signs out to "/login"' : 'keeps the session and the page'}`, async () => {
      const session: DemoSession = await standIn.signIn('nurse');
      const storage = sessionStorageOf({ ...session, access: 'an-access-token-the-server-refuses' });
      if (!withRefresh) delete storage['clinic_refresh_token'];
      if (refreshMode) await standIn.refreshMode(refreshMode);
      const client = await harnessClient(storage);
      try {
        const result = await harnessOf(client.page).call('/accounts/me/');

        assert.equal(result.status, status);
        if (signedOut) {
          await client.page.waitForURL(`${client.origin}/login`);
          assert.deepEqual(await sessionKeys(client), []);
        } else {
          await sleep(200);
          assert.equal(client.path(), '/reset-password');
          assert.deepEqual(await sessionKeys(client), SESSION_KEYS);
        }
      } finally {
        await client.close();
      }
    });
  }
});

describe('error texts', () => {
  const CONTEXT = { fr: "Impossible d'enregistrer les paramètres.", en: 'Unable to save the settings.' };

  const cases: {
    label: string;
    lang: 'fr' | 'en';
    path: string;
    method?: string;
    body?: unknown;
    unreachable?: boolean;
    refreshMode?: 503;
    signedIn?: boolean;
    text: string;
  }[] = [
    {
      label: 'no answer',
      lang: 'fr',
      path: '/settings/',
      unreachable: true,
      text: 'Serveur injoignable : vérifiez votre connexion internet puis réessayez.',
    },
    {
      label: 'no answer',
      lang: 'en',
      path: '/settings/',
      unreachable: true,
      text: 'Server unreachable: check your internet connection and try again.',
    },
    {
      label: 'an unknown resource',
      lang: 'en',
      path: '/no-such-resource/',
      signedIn: true,
      text: 'This service is not available on the server: contact the administrator (error 404).',
    },
    {
      label: 'an unknown resource',
      lang: 'fr',
      path: '/no-such-resource/',
      signedIn: true,
      text: "Ce service n'est pas disponible sur le serveur : contactez l'administrateur (erreur 404).",
    },
    {
      label: 'a session the server no longer accepts',
      lang: 'en',
      path: '/accounts/me/',
      text: 'Your session has expired: sign in again and retry (error 401).',
    },
    {
      label: 'a refresh the gateway answers 503',
      lang: 'fr',
      path: '/accounts/me/',
      refreshMode: 503,
      text: "Erreur interne du serveur : réessayez plus tard ou contactez l'administrateur (erreur 503).",
    },
  ];

  for (const { label, lang, path, method, body, unreachable, refreshMode, signedIn, text } of cases) {
    it(`${lang}, ${label}: the context sentence, then "${text}"`, async () => {
      const session = await standIn.signIn('admin');
      const storage = signedIn
        ? sessionStorageOf(session)
        : refreshMode
          ? sessionStorageOf({ ...session, access: 'refused' })
          : {};
      if (refreshMode) await standIn.refreshMode(refreshMode);
      const client = await harnessClient(storage, lang);
      if (unreachable) await client.page.route(`${API_BASE}${path}`, (route) => route.abort('connectionrefused'));
      try {
        const result = await harnessOf(client.page).call(path, { method, body, context: CONTEXT[lang] });
        assert.equal(result.message, `${CONTEXT[lang]} ${text}`);
      } finally {
        await client.close();
      }
    });
  }

  for (const { lang, message } of [
    { lang: 'fr', message: 'Langue non prise en charge : choisissez « fr » ou « en ».' },
    { lang: 'en', message: 'Unsupported language: choose "fr" or "en".' },
  ] as const) {
    it(`${lang}: a server message wins over the status text, in the interface language`, async () => {
      const client = await harnessClient(sessionStorageOf(await standIn.signIn('admin')), lang);
      try {
        const result = await harnessOf(client.page).call('/accounts/me/', {
          method: 'PATCH',
          body: { language: 'de' },
          context: CONTEXT[lang],
        });
        assert.deepEqual([result.status, result.message], [400, message]);
      } finally {
        await client.close();
      }
    });
  }

  it('hands a refused sign-in to the page unchanged: no refresh, no navigation', async () => {
    const client = await harnessClient({}, 'en');
    try {
      const result = await harnessOf(client.page).call('/auth/token/', {
        method: 'POST',
        body: { email: demoEmail('admin'), password: 'wrong-password' },
        context: 'Unable to sign in. Please try again shortly.',
      });
      assert.deepEqual([result.status, result.message], [401, 'Incorrect email address or password.']);
      assert.deepEqual(
        (await standIn.requests()).map((r) => r.path),
        ['/api/v1/auth/token/'],
      );
      assert.equal(client.path(), '/reset-password');
    } finally {
      await client.close();
    }
  });
});
