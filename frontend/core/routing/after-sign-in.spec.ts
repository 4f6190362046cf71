import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { LANGUAGE_KEY } from '../language/language.service';
import { PageLoader } from '../language/page-loader';
import { AfterSignIn } from './after-sign-in';

describe('AfterSignIn', () => {
  const pages = { reload: vi.fn(), open: vi.fn() };
  let navigate: ReturnType<typeof vi.spyOn>;

  function create(interfaceLanguage: 'fr' | 'en'): AfterSignIn {
    localStorage.setItem(LANGUAGE_KEY, interfaceLanguage);
    TestBed.configureTestingModule({ providers: [provideRouter([]), { provide: PageLoader, useValue: pages }] });
    navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
    return TestBed.inject(AfterSignIn);
  }

  beforeEach(() => {
    localStorage.clear();
    pages.open.mockReset();
  });

  it.each([
    { account: 'fr', returnUrl: '/patients?page=2', target: '/patients?page=2' },
    { account: 'fr', returnUrl: undefined, target: '/' },
    { account: 'fr', returnUrl: '//evil.example', target: '/' },
    { account: 'fr', returnUrl: 'https://evil.example/', target: '/' },
    // An account language the client does not speak changes nothing.
    { account: 'de', returnUrl: '/patients', target: '/patients' },
    { account: undefined, returnUrl: '/patients', target: '/patients' },
  ])('account $account, returnUrl $returnUrl: moves in place to $target', ({ account, returnUrl, target }) => {
    create('fr').open(account, returnUrl);

    expect(navigate).toHaveBeenCalledExactlyOnceWith(target);
    expect(pages.open).not.toHaveBeenCalled();
  });

  it.each([
    { returnUrl: '/hospitalization/stays/7', target: '/hospitalization/stays/7' },
    { returnUrl: '/\\evil.example', target: '/' },
    { returnUrl: null, target: '/' },
  ])('account en in a French client, returnUrl $returnUrl: starts again in English at $target', ({ returnUrl, target }) => {
    create('fr').open('en', returnUrl);

    expect(pages.open).toHaveBeenCalledExactlyOnceWith(target);
    expect(localStorage.getItem(LANGUAGE_KEY)).toBe('en');
    expect(navigate).not.toHaveBeenCalled();
  });
});
