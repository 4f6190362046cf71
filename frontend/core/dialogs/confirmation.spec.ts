import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { Confirmation, QUESTION_SETTLE_MS } from './confirmation';

describe('Confirmation', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    vi.useFakeTimers();
  });

  afterEach(() => vi.useRealTimers());

  const backdrop = (): HTMLElement => document.querySelector<HTMLElement>('.cdk-overlay-backdrop')!;
  const question = (): HTMLElement | null => document.querySelector<HTMLElement>('app-confirm-dialog');

  it('takes no answer from the second click of a double click: the backdrop closes nothing and the buttons take no click until it settles', async () => {
    let answered: boolean | undefined;
    void TestBed.inject(Confirmation)
      .ask('Désactiver ce patient ?')
      .then((answer) => (answered = answer));
    TestBed.tick();

    backdrop().click();
    await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS - 1);
    TestBed.tick();
    expect(question()?.style.pointerEvents).toBe('none');
    expect(answered).toBeUndefined();

    await vi.advanceTimersByTimeAsync(1);
    TestBed.tick();
    expect(question()!.style.pointerEvents).toBe('');
    backdrop().click();
    await vi.advanceTimersByTimeAsync(500);
    expect(answered).toBe(false);
  });
});
