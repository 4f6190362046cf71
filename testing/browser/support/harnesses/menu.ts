/**
 * The frame's side menu: docked beside the page on a wide window, a drawer
 * on a handset that "more" in the bottom bar or the menu button opens and a
 * choice closes again. `shell` is the frame ("app-shell", "app-portal-shell").
 */
import type { Locator, Page } from 'playwright-core';

import { settle } from '../client';

export class MenuHarness {
  readonly drawer: Locator;

  constructor(
    readonly page: Page,
    readonly shell = 'app-shell',
  ) {
    this.drawer = page.locator(`${shell} mat-sidenav`);
  }

  /** Opens the drawer from the bottom bar's last button ("more") and waits until it shows. */
  async openFromBottomBar(button = 'app-bottom-nav button.more'): Promise<void> {
    await this.page.click(button);
    await this.shown();
  }

  /** Opens the drawer with the header's menu button and waits until it shows. */
  async openWithButton(): Promise<void> {
    await this.page.click(`${this.shell} .menu-button`);
    await this.shown();
  }

  /** Chooses the entry leading to `href` ("/patients"). */
  async goTo(href: string): Promise<void> {
    await this.page.click(`${this.shell} mat-sidenav a[href="${href}"]`);
  }

  /** Waits until the drawer is open and on screen. */
  async shown(): Promise<void> {
    await this.page.locator(`${this.shell} mat-sidenav.mat-drawer-opened`).waitFor();
    await this.drawer.waitFor({ state: 'visible' });
  }

  /** Waits until the drawer has closed and left the screen. */
  async hidden(): Promise<void> {
    await this.page.locator(`${this.shell} mat-sidenav.mat-drawer-opened`).waitFor({ state: 'detached' });
    await this.drawer.waitFor({ state: 'hidden' });
  }

  isOpen(): Promise<boolean> {
    return this.drawer.isVisible();
  }

  /** The labels of the menu's entries, in order. */
  async entries(): Promise<string[]> {
    return (await this.page.locator(`${this.shell} a.menu-item .menu-label`).allTextContents()).map((text) => text.trim());
  }
}

/**
 * Chooses `lang` ("en") in the language menu of `where` (the frame, "app-shell",
 * or a signed-out page, "app-login") and waits until the client has started
 * again in it.
 */
export async function chooseLanguage(page: Page, where: string, lang: string): Promise<void> {
  await page.click(`${where} app-language-switcher button`);
  const loaded = page.waitForEvent('load');
  await page.click(`.mat-mdc-menu-panel button[lang="${lang}"]`);
  await loaded;
  await settle(page);
}
