/** The sign-in page as a person uses it. */
import type { Locator, Page } from 'playwright-core';

import { type Client, settle } from '../client';
import { DEMO_PASSWORD, demoEmail } from '../stand-in';
import { SUBMIT_BUTTON } from '../submit-button';

export class SignInHarness {
  readonly root: Locator;

  constructor(readonly page: Page) {
    this.root = page.locator('app-login');
  }

  /** Fills the form as a person would and sends it. */
  async submit(email: string, password = DEMO_PASSWORD): Promise<void> {
    await this.root.locator('input[type="email"]').fill(email);
    await this.root.locator('input[autocomplete="current-password"]').fill(password);
    await this.root.locator(SUBMIT_BUTTON).click();
  }

  /**
   * Signs a demo account in and waits until the client has settled where it
   * went, through a reload when the account's language differs from the
   * screen's.
   */
  static async signIn(client: Client, username: string, password = DEMO_PASSWORD): Promise<void> {
    const left = client.page.waitForURL((url) => url.pathname !== '/login');
    await new SignInHarness(client.page).submit(demoEmail(username), password);
    await left;
    await settle(client.page);
  }
}
