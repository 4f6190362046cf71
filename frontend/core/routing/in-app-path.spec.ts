import { describe, expect, it } from 'vitest';

import { inAppPath } from './in-app-path';

describe('inAppPath', () => {
  it.each([
    '/',
    '/dashboard',
    '/patients?page=2',
    '/patients?page=2&search=Diallo#top',
    '/hospitalization/stays/12',
    '/portal/appointments',
    '/search?q=https://elsewhere.example',
  ])('keeps the in-app path %j', (address) => {
    expect(inAppPath(address)).toBe(address);
  });

  it.each([
    { label: 'protocol-relative', address: '//evil.example/login' },
    { label: 'backslash after the slash', address: '/\\evil.example' },
    { label: 'tab hiding a second slash', address: '/\t/evil.example' },
    { label: 'line break hiding a second slash', address: '/\n/evil.example' },
    { label: 'absolute http address', address: 'http://evil.example/' },
    { label: 'absolute address of the API host', address: 'http://127.0.0.1:8000/api/v1/' },
    { label: 'script address', address: 'javascript:alert(1)' },
    { label: 'relative path', address: 'patients' },
    { label: 'leading space', address: ' /patients' },
    { label: 'empty text', address: '' },
    { label: 'missing', address: undefined },
    { label: 'null', address: null },
    { label: 'repeated query parameter', address: ['/a', '/b'] },
  ])('turns a $label into "/"', ({ address }) => {
    expect(inAppPath(address)).toBe('/');
  });
});
