import { Component, inject } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { MatDialog, MatDialogRef } from '@angular/material/dialog';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BackdropSettling } from './backdrop-settling';
import { closeAsButton } from './close-as-button';
import { QUESTION_SETTLE_MS } from './confirmation';

@Component({ selector: 'app-kit-closed-form', template: '<p>Nouveau patient</p>' })
class KitClosedForm {}

/** A form that closes through its own close button's path, as the patient form does. */
@Component({ selector: 'app-self-closed-form', template: '<p>Nouveau patient</p>' })
class SelfClosedForm {
  constructor() {
    const ref = inject(MatDialogRef);
    closeAsButton(ref, () => ref.close('closed'));
  }
}

describe('BackdropSettling', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations()] });
    // As the client does from its start.
    TestBed.inject(BackdropSettling);
    vi.useFakeTimers();
  });

  afterEach(() => vi.useRealTimers());

  async function open(form: typeof KitClosedForm | typeof SelfClosedForm) {
    const state = { closed: false };
    TestBed.inject(MatDialog)
      .open(form)
      .afterClosed()
      .subscribe(() => (state.closed = true));
    TestBed.tick();
    await vi.advanceTimersByTimeAsync(0);
    return state;
  }

  const backdrop = (): HTMLElement => document.querySelector<HTMLElement>('.cdk-overlay-backdrop')!;

  describe.each([
    { form: KitClosedForm, label: 'a form the kit closes' },
    { form: SelfClosedForm, label: 'a form that closes itself on a click beside it' },
  ])('$label', ({ form }) => {
    it('stays open on a backdrop click in its first half second, the second of the double click that opened it', async () => {
      const state = await open(form);
      backdrop().click();
      await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS - 1);
      backdrop().click();
      await vi.advanceTimersByTimeAsync(0);
      expect(state.closed).toBe(false);

      await vi.advanceTimersByTimeAsync(1);
      backdrop().click();
      await vi.advanceTimersByTimeAsync(0);
      expect(state.closed).toBe(true);
    });

    it('closes on Escape at once', async () => {
      const state = await open(form);
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', keyCode: 27, bubbles: true, cancelable: true }));
      await vi.advanceTimersByTimeAsync(0);
      expect(state.closed).toBe(true);
    });
  });

  it('settles each dialog from its own opening: one opened over another is not closed by a click once the first has settled', async () => {
    const first = await open(KitClosedForm);
    await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS);
    const second = await open(KitClosedForm);
    const backdrops = document.querySelectorAll<HTMLElement>('.cdk-overlay-backdrop');
    backdrops[backdrops.length - 1]!.click();
    await vi.advanceTimersByTimeAsync(0);
    expect([first.closed, second.closed]).toEqual([false, false]);
  });
});
