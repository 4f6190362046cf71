import { describe, expect, it } from 'vitest';

import { appLogo, appName, privacyUrl, termsUrl } from './brand';

describe('brand', () => {
  it('names the product and its logo', () => {
    expect(appName).toBe('Korvel');
    expect(appLogo).toBe('brand/korvel-logo.png');
  });

  it.each([
    { url: termsUrl('fr'), tail: '/fr/terms/' },
    { url: privacyUrl('en'), tail: '/en/privacy/' },
  ])('addresses the legal pages on the public site: $tail', ({ url, tail }) => {
    expect(url).toMatch(/^https?:\/\/[^/]+/);
    expect(url.endsWith(tail)).toBe(true);
    expect(url).not.toContain('aide-audio');
    expect(url).not.toContain('//' + tail.slice(1));
  });
});
