import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { SuccessNotifier } from './success-notifier';

describe('SuccessNotifier', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    TestBed.configureTestingModule({ providers: [provideNoopAnimations()] });
  });

  afterEach(() => vi.useRealTimers());

  const notices = () =>
    [...document.querySelectorAll('.mat-mdc-snack-bar-container')].map((notice) => ({
      text: notice.textContent?.trim(),
      success: notice.classList.contains('app-snackbar-success'),
      action: notice.querySelector('button') !== null,
    }));

  it('shows one green notice without action; a second replaces the first for its full 3 s', async () => {
    const notifier = TestBed.inject(SuccessNotifier);
    notifier.show('Patient enregistré.');
    await vi.advanceTimersByTimeAsync(0);
    expect(notices()).toEqual([{ text: 'Patient enregistré.', success: true, action: false }]);

    await vi.advanceTimersByTimeAsync(2000);
    notifier.show('Rendez-vous confirmé.');
    await vi.advanceTimersByTimeAsync(2999);
    expect(notices()).toEqual([{ text: 'Rendez-vous confirmé.', success: true, action: false }]);

    await vi.advanceTimersByTimeAsync(1000);
    expect(notices()).toEqual([]);
  });
});
