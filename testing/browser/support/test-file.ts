/**
 * What every browser test file sets up: one browser for all its tests, and,
 * unless the file works on the stand-in's data with no change, the demo
 * data anew before each test, so no test sees what another left.
 */
import { after, before, beforeEach } from 'node:test';

import type { Browser } from 'playwright-core';

import { launchBrowser } from './client';
import { standIn } from './stand-in';

/** Launches the file's browser before its first test, hands it to `keep`, and closes it after the last. */
export function browserForFile(keep: (browser: Browser) => void, { reset = true } = {}): void {
  let launched: Browser | undefined;
  before(async () => keep((launched = await launchBrowser())));
  after(() => launched?.close());
  if (reset) beforeEach(() => standIn.reset());
}
