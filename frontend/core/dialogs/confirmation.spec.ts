import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fr } from '../../i18n/fr';
import { Confirmation, QUESTION_SETTLE_MS } from './confirmation';
import { KeyPresses } from './key-presses';

describe('Confirmation', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
    // As the client does from its start: the question must know the keys already down.
    TestBed.inject(KeyPresses);
    vi.useFakeTimers();
  });

  afterEach(() => vi.useRealTimers());

  const backdrop = (): HTMLElement => document.querySelector<HTMLElement>('.cdk-overlay-backdrop')!;
  const question = (): HTMLElement | null => document.querySelector<HTMLElement>('app-confirm-dialog');

  /** Asks the question; the answer, once given, lands in what `answer()` returns. */
  function ask(): () => boolean | undefined {
    let answered: boolean | undefined;
    void TestBed.inject(Confirmation)
      .ask('Désactiver ce patient ?')
      .then((answer) => (answered = answer));
    TestBed.tick();
    return () => answered;
  }

  /** From now, half a second in which the backdrop closes nothing and the buttons take no click; then a click on the backdrop answers no. */
  async function settlesThenTakesTheBackdrop(answer: () => boolean | undefined): Promise<void> {
    backdrop().click();
    await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS - 1);
    TestBed.tick();
    expect(question()?.style.pointerEvents).toBe('none');
    expect(answer()).toBeUndefined();

    await vi.advanceTimersByTimeAsync(1);
    TestBed.tick();
    expect(question()!.style.pointerEvents).toBe('');
    backdrop().click();
    await vi.advanceTimersByTimeAsync(500);
    expect(answer()).toBe(false);
  }

  it('takes no answer from the second click of a double click: the backdrop closes nothing and the buttons take no click until it settles', async () => {
    await settlesThenTakesTheBackdrop(ask());
  });

  it('settles again once the window gets the focus back', async () => {
    const answer = ask();
    await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS);
    TestBed.tick();
    expect(question()!.style.pointerEvents).toBe('');

    window.dispatchEvent(new FocusEvent('blur'));
    TestBed.tick();
    expect(question()!.style.pointerEvents).toBe('none');
    await vi.advanceTimersByTimeAsync(QUESTION_SETTLE_MS);
    window.dispatchEvent(new FocusEvent('focus'));
    TestBed.tick();
    await settlesThenTakesTheBackdrop(answer);
  });

  describe('keys', () => {
    const KEYS: Readonly<Record<string, { key: string; code: string; keyCode: number }>> = {
      Enter: { key: 'Enter', code: 'Enter', keyCode: 13 },
      Space: { key: ' ', code: 'Space', keyCode: 32 },
      Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
    };

    /** A key event on the focused element, with what the browser then does on a button: Enter clicks it going down, Space coming up. */
    function key(type: 'keydown' | 'keyup', name: string, repeat = false): void {
      const target = document.activeElement ?? document.body;
      // Repeats go unmarked unless asked, as WebKitGTK may send them.
      const event = new KeyboardEvent(type, { ...KEYS[name], repeat, bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      const activates = type === 'keydown' ? name === 'Enter' : name === 'Space';
      if (activates && !event.defaultPrevented && target instanceof HTMLButtonElement) {
        target.click();
      }
    }

    /**
     * Runs a sequence such as "Enter down, open, wait 250, Enter": "open"
     * asks the question, "wait N" lets N ms pass, "blur" sends the window's
     * focus elsewhere and "focus" brings it back, "K down" and "K up" press
     * or let go the key K (a second "K down" is a repeat, "K repeat" one
     * marked so), and "K" alone does both.
     */
    async function run(sequence: string): Promise<boolean | undefined> {
      let answer: () => boolean | undefined = () => undefined;
      for (const step of sequence.split(', ')) {
        const [name, what] = step.split(' ');
        if (name === 'open') {
          answer = ask();
          await vi.advanceTimersByTimeAsync(0);
          // Where the kit puts the focus in a browser; this document has no layout for it to find Yes focusable.
          document.querySelector<HTMLElement>('app-confirm-dialog button.yes')!.focus();
        } else if (name === 'wait') {
          await vi.advanceTimersByTimeAsync(Number(what));
          TestBed.tick();
        } else if (name === 'blur' || name === 'focus') {
          window.dispatchEvent(new FocusEvent(name));
        } else if (what === 'repeat') {
          key('keydown', name, true);
        } else {
          if (what !== 'up') key('keydown', name);
          if (what !== 'down') key('keyup', name);
        }
      }
      // The closing animation's time, for an answer to come out.
      await vi.advanceTimersByTimeAsync(500);
      return answer();
    }

    it.each<{ keys: string; answer: 'yes' | 'no' | 'nothing'; label: string }>([
      { keys: 'Enter, open, wait 250, Enter', answer: 'nothing', label: 'Enter pressed again a quarter second after it opened' },
      {
        keys: 'Enter down, open, Enter down, wait 250, Enter down, wait 250, Enter down, Enter down, Enter up',
        answer: 'nothing',
        label: 'Enter held from before it opened, repeating past its settling',
      },
      { keys: 'Space down, open, wait 500, Space down, Space up', answer: 'nothing', label: 'Space held from before it opened, let go once settled' },
      { keys: 'open, wait 250, Space down, wait 250, Space up', answer: 'nothing', label: 'Space pressed while it settles, let go once settled' },
      {
        keys: 'Escape down, open, wait 500, Escape down, Escape down, Escape up',
        answer: 'nothing',
        label: 'Escape held from before it opened, repeating past its settling',
      },
      { keys: 'open, wait 250, Escape', answer: 'nothing', label: 'Escape pressed while it settles' },
      {
        keys: 'Enter down, open, wait 500, blur, focus, wait 500, Enter down, Enter down, Enter up',
        answer: 'nothing',
        label: 'Enter held from before it opened while the window lost the focus once it had settled, repeating once it settled again',
      },
      {
        keys: 'Enter down, open, wait 250, blur, wait 500, focus, wait 500, Enter down, Enter down, Enter up',
        answer: 'nothing',
        label: 'Enter held from before it opened while the window lost the focus before it settled, repeating once it settled',
      },
      {
        keys: 'Space down, open, wait 500, blur, focus, wait 500, Space down, Space up',
        answer: 'nothing',
        label: 'Space held from before it opened while the window lost the focus, let go once it settled again',
      },
      { keys: 'open, wait 500, blur, focus, wait 250, Enter', answer: 'nothing', label: 'Enter pressed while it settles again after the window got the focus back' },
      { keys: 'open, wait 500, blur, focus, wait 250, Escape', answer: 'nothing', label: 'Escape pressed while it settles again after the window got the focus back' },
      { keys: 'open, wait 500, Enter repeat, Enter up', answer: 'nothing', label: 'Enter first seen repeating, held down from another window' },
      {
        keys: 'Enter down, blur, focus, open, wait 500, Enter',
        answer: 'nothing',
        label: 'Enter down when the window lost the focus, then pressed once settled: whether it was let go meanwhile is unknown',
      },
      { keys: 'Enter down, open, wait 500, Enter up, Enter', answer: 'yes', label: 'Enter let go and pressed again once settled' },
      {
        keys: 'Enter down, open, wait 500, blur, focus, wait 500, Enter up, Enter',
        answer: 'yes',
        label: 'Enter held across a loss of the focus, let go and pressed again once settled again',
      },
      { keys: 'Enter down, blur, focus, open, wait 500, Enter, Enter', answer: 'yes', label: 'Enter down when the window lost the focus, seen let go, pressed again once settled' },
      { keys: 'open, wait 500, blur, focus, wait 500, Enter', answer: 'yes', label: 'Enter once settled again after the window got the focus back' },
      { keys: 'open, wait 500, blur, focus, wait 500, Escape', answer: 'no', label: 'Escape once settled again after the window got the focus back' },
      { keys: 'open, wait 500, Enter', answer: 'yes', label: 'Enter once settled' },
      { keys: 'open, wait 500, Space', answer: 'yes', label: 'Space once settled' },
      { keys: 'open, wait 500, Escape', answer: 'no', label: 'Escape once settled' },
    ])('$label: answers $answer', async ({ keys, answer }) => {
      expect(await run(keys)).toBe({ yes: true, no: false, nothing: undefined }[answer]);
      expect(question() !== null).toBe(answer === 'nothing');
    });

    it('lets every key through again once it has closed', async () => {
      await run('Enter down, open, wait 500, Escape');
      const typed = new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter', cancelable: true });
      window.dispatchEvent(typed);
      expect(typed.defaultPrevented).toBe(false);
    });
  });
});
