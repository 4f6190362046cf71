/** What the sign-in tests need around the page (its harness: `SignInHarness`): a reload told apart, the stand-in's account data. */
import type { Page } from 'playwright-core';

import { STAND_IN_URL, demoEmail, standIn } from './stand-in';

/** Marks the loaded document, so that a test can tell a reload from a move inside the client. */
export async function markPage(page: Page): Promise<void> {
  await page.evaluate(() => Object.assign(window, { samePage: true }));
}

export function isSamePage(page: Page): Promise<boolean> {
  return page.evaluate(() => 'samePage' in window);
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
