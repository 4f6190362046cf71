import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import type { Browser } from 'playwright-core';

import { openClient } from '../support/client';
import { harnessOf } from '../support/harness';
import { browserForFile } from '../support/test-file';

let browser: Browser;
browserForFile((launched) => (browser = launched), { reset: false });

// The sign-in page's title tells the language of the whole first screen.
const SIGN_IN_TITLE = { fr: 'Connexion', en: 'Sign in' };

describe('start language', () => {
  const cases: { label: string; stored?: string; languages: string[]; expected: 'fr' | 'en' }[] = [
    { label: 'stored French beats an English system', stored: 'fr', languages: ['en-US'], expected: 'fr' },
    { label: 'stored English beats a French system', stored: 'en', languages: ['fr-FR'], expected: 'en' },
    { label: 'German then Canadian French', languages: ['de-DE', 'fr-CA'], expected: 'fr' },
    { label: 'German alone', languages: ['de-DE'], expected: 'en' },
    { label: 'no system language', languages: [], expected: 'en' },
    { label: 'Senegalese French', languages: ['fr-SN'], expected: 'fr' },
    { label: 'upper-case tag', languages: ['FR-fr'], expected: 'fr' },
    { label: 'British English before French', languages: ['en-GB', 'fr-FR'], expected: 'en' },
    { label: 'a stored code the client does not know', stored: 'de', languages: ['fr-BE'], expected: 'fr' },
  ];

  for (const { label, stored, languages, expected } of cases) {
    it(`${label} → ${expected}`, async () => {
      const client = await openClient(browser, {
        languages,
        storage: stored === undefined ? {} : { clinic_language: stored },
      });
      try {
        await client.open('/login');
        assert.equal(await client.page.getAttribute('html', 'lang'), expected);
        assert.equal(await client.page.textContent('app-login h1'), SIGN_IN_TITLE[expected]);
      } finally {
        await client.close();
      }
    });
  }
});

describe('dictionaries', () => {
  // A text that only one dictionary holds (in plain ASCII, which the build
  // does not escape) tells which chunks were downloaded.
  const MARKERS = {
    fr: 'Connectez-vous avec votre adresse e-mail et votre mot de passe.',
    en: 'Sign in with your email address and password.',
  };

  for (const { lang, loaded } of [
    { lang: 'fr', loaded: ['fr'] },
    // English texts fall back to French, so French comes along.
    { lang: 'en', loaded: ['fr', 'en'] },
  ] as const) {
    it(`are loaded before the first screen: ${loaded.join(' and ')} for ${lang}`, async () => {
      const client = await openClient(browser, { storage: { clinic_language: lang } });
      const scripts: string[] = [];
      client.page.on('response', async (response) => {
        if (response.url().endsWith('.js')) scripts.push(await response.text().catch(() => ''));
      });
      try {
        await client.open('/login');
        const found = (['fr', 'en'] as const).filter((l) => scripts.some((text) => text.includes(MARKERS[l])));
        assert.deepEqual(found, loaded);
      } finally {
        await client.close();
      }
    });
  }

  it('show the French text where the English dictionary lacks one', async () => {
    const client = await openClient(browser, { build: 'harness', storage: { clinic_language: 'en' } });
    try {
      await client.page.goto(`${client.origin}/login?englishWithout=auth.login.title`);
      await client.page.waitForSelector('app-login h1');
      assert.equal(await client.page.getAttribute('html', 'lang'), 'en');
      assert.equal(await client.page.textContent('app-login h1'), 'Connexion');
    } finally {
      await client.close();
    }
  });

  it('fill placeholders written with or without spaces, and show an unknown key as itself', async () => {
    const client = await openClient(browser, { build: 'harness', storage: { clinic_language: 'en' } });
    try {
      await client.open('/login');
      const harness = harnessOf(client.page);
      const texts = [
        await harness.translate('laboratory.correctTitle', { test: 'Glucose' }),
        await harness.translate('paginator.range', { start: 41, end: 45, length: 45 }),
        await harness.translate('nowhere.to.be.found'),
      ];
      assert.deepEqual(texts, ['Correct result — Glucose', '41 – 45 of 45', 'nowhere.to.be.found']);
    } finally {
      await client.close();
    }
  });
});
