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
      text: notice.querySelector('[matSnackBarLabel]')?.textContent?.trim(),
      success: notice.classList.contains('app-snackbar-success'),
      action: notice.querySelector('button')?.textContent?.trim() ?? null,
    }));

  it('shows one green notice without action; a second replaces the first for its full 3 s', async () => {
    const notifier = TestBed.inject(SuccessNotifier);
    notifier.show('Patient enregistré.');
    await vi.advanceTimersByTimeAsync(0);
    expect(notices()).toEqual([{ text: 'Patient enregistré.', success: true, action: null }]);

    await vi.advanceTimersByTimeAsync(2000);
    notifier.show('Rendez-vous confirmé.');
    await vi.advanceTimersByTimeAsync(2999);
    expect(notices()).toEqual([{ text: 'Rendez-vous confirmé.', success: true, action: null }]);

    await vi.advanceTimersByTimeAsync(1000);
    expect(notices()).toEqual([]);
  });

  describe('a notice of its own', () => {
    it.each([
      { label: 'print offer', duration: 10_000, success: true, action: 'Imprimer', withCallback: true },
      { label: 'unknown code', duration: 8000, success: false, action: 'Créer', withCallback: true },
      { label: 'guide failure', duration: 6000, success: false, action: 'Fermer', withCallback: false },
      { label: 'plain message', duration: 8000, success: false, action: undefined, withCallback: false },
    ])('$label: stays its $duration ms in its look, then goes without running its action', async ({ duration, success, action, withCallback }) => {
      const onAction = vi.fn();
      TestBed.inject(SuccessNotifier).notify('Texte', { duration, success, action, ...(withCallback ? { onAction } : {}) });
      await vi.advanceTimersByTimeAsync(0);
      await vi.advanceTimersByTimeAsync(duration - 1);
      expect(notices()).toEqual([{ text: 'Texte', success, action: action ?? null }]);

      // Then its closing fades out.
      await vi.advanceTimersByTimeAsync(1 + 200);
      expect(notices()).toEqual([]);
      expect(onAction).not.toHaveBeenCalled();
    });

    it.each([
      { label: 'runs what it offers once and closes', withCallback: true, runs: 1 },
      { label: 'with nothing to run only closes', withCallback: false, runs: 0 },
    ])('pressed, its button $label', async ({ withCallback, runs }) => {
      const onAction = vi.fn();
      const notifier = TestBed.inject(SuccessNotifier);
      notifier.notify('Rendez-vous enregistré.', { duration: 10_000, success: true, action: 'Imprimer', ...(withCallback ? { onAction } : {}) });
      await vi.advanceTimersByTimeAsync(0);

      document.querySelector<HTMLButtonElement>('.mat-mdc-snack-bar-container button')!.click();
      expect(onAction).toHaveBeenCalledTimes(runs);
      await vi.advanceTimersByTimeAsync(200);
      expect(notices()).toEqual([]);
    });

    it('replaced by another notice, never runs its action later', async () => {
      const onAction = vi.fn();
      const notifier = TestBed.inject(SuccessNotifier);
      notifier.notify('Rendez-vous enregistré.', { duration: 10_000, success: true, action: 'Imprimer', onAction });
      await vi.advanceTimersByTimeAsync(0);
      notifier.show('Patient enregistré.');
      await vi.advanceTimersByTimeAsync(0);
      expect(notices()).toEqual([{ text: 'Patient enregistré.', success: true, action: null }]);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(onAction).not.toHaveBeenCalled();
    });
  });
});
