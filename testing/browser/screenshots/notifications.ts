/**
 * Screenshots of the notifications in French and English, on a 1440 x 900
 * window and a 390 x 844 handset: the bell's panel over the frame (the
 * administrator's demo notifications, 99+ on the badge), the list page, its
 * archived view and its empty state. Builds nothing: run "npm run build" first.
 *
 *     npx tsx testing/browser/screenshots/notifications.ts [output folder]
 *
 * Writes PNG files to the folder given, else to
 * testing/browser/screenshots/out/ (git-ignored).
 */
import type { Page } from 'playwright-core';

import { Screenshots, VIEWPORTS, startScriptServers } from '../support/script-servers';

const servers = await startScriptServers();
const shots = new Screenshots(servers);
const { launchBrowser, sessionStorageOf } = servers.client;
const { controls } = servers;

async function listShown(page: Page): Promise<void> {
  await page.waitForFunction(() => {
    const list = document.querySelector('app-notification-list');
    return !!list && !list.querySelector('mat-spinner') && !!list.querySelector('.notification-rows, app-list-empty-state');
  });
}

const browser = await launchBrowser();
try {
  await controls.reset();
  // Past 99 for the badge, below the demo ones on the list's first page.
  await controls.addNotifications('secretary', 120, { replace: false });
  const secretary = sessionStorageOf(await controls.signIn('secretary'));
  const nurse = sessionStorageOf(await controls.signIn('nurse'));
  for (const lang of ['fr', 'en'] as const) {
    for (const viewport of VIEWPORTS) {
      const shot = (name: string, storage: Record<string, string>, path: string, ready?: (page: Page) => Promise<void>) =>
        shots.shoot(browser, { name: `${lang}-${viewport.name}-notifications-${name}`, storage: { clinic_language: lang, ...storage }, size: viewport, path, ready });
      await shot('bell-panel', nurse, '/hospitalization', async (page) => {
        await page.click('app-notification-bell button');
        await page.waitForSelector('.notification-panel .notification-entry, .notification-panel .notification-panel-empty');
      });
      await shot('list', nurse, '/notifications');
      await shot('list-many', secretary, '/notifications?page=2', listShown);
      await shot('list-archived', nurse, '/notifications?state=archived', listShown);
      await shot('list-empty', nurse, '/notifications?category=billing', listShown);
      await shot('bell-99-plus', secretary, '/patients', async (page) => {
        await page.waitForSelector('app-notification-bell .mat-badge:not(.mat-badge-hidden)');
      });
    }
  }
} finally {
  await browser.close();
  await servers.close();
}
shots.report();
