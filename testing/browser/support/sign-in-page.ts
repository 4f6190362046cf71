/** Driving the real sign-in page, and the stand-in's account data those tests need. */
import type { Page } from 'playwright-core';

import { type Client, settle } from './client';
import { DEMO_PASSWORD, STAND_IN_URL, demoEmail, standIn } from './stand-in';
import { SUBMIT_BUTTON } from './submit-button';

/** Fills the sign-in form as a person would and sends it. */
export async function fillSignIn(page: Page, email: string, password = DEMO_PASSWORD): Promise<void> {
  await page.fill('app-login input[type="email"]', email);
  await page.fill('app-login input[autocomplete="current-password"]', password);
  await page.click(`app-login ${SUBMIT_BUTTON}`);
}

/** Marks the loaded document, so that a test can tell a reload from a move inside the client. */
export async function markPage(page: Page): Promise<void> {
  await page.evaluate(() => Object.assign(window, { samePage: true }));
}

export function isSamePage(page: Page): Promise<boolean> {
  return page.evaluate(() => 'samePage' in window);
}

/**
 * Signs a demo account in from the sign-in page on screen and waits until the
 * client has settled where it went, through a reload when the account's
 * language differs from the screen's.
 */
export async function signInThroughPage(client: Client, username: string, password = DEMO_PASSWORD): Promise<void> {
  const left = client.page.waitForURL((url) => url.pathname !== '/login');
  await fillSignIn(client.page, demoEmail(username), password);
  await left;
  await settle(client.page);
}

/** Sets a demo account's language on the stand-in, as its owner would from the language menu. */
export async function setAccountLanguage(username: string, language: 'fr' | 'en'): Promise<void> {
  const { access } = await standIn.signIn(username);
  const response = await fetch(`${STAND_IN_URL}/api/v1/accounts/me/`, {
    method: 'PATCH',
    headers: { Authorization: `Bearer ${access}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ language }),
  });
  if (!response.ok) throw new Error(`language of ${username}: ${response.status}`);
}

export interface ResetMail {
  email: string;
  uid: string;
  token: string;
  link: string;
}

/** The last password-reset mail the stand-in "sent" to a demo account, or null. */
export async function resetMailOf(username: string): Promise<ResetMail | null> {
  const response = await fetch(
    `${STAND_IN_URL}/__test__/password-reset-mail?${new URLSearchParams({ email: demoEmail(username) })}`,
  );
  if (response.status === 404) return null;
  if (!response.ok) throw new Error(`reset mail of ${username}: ${response.status}`);
  return (await response.json()) as ResetMail;
}

/** Whether the stand-in accepts these credentials now. */
export async function canSignIn(username: string, password: string): Promise<boolean> {
  const response = await fetch(`${STAND_IN_URL}/api/v1/auth/token/`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: demoEmail(username), password }),
  });
  return response.ok;
}
