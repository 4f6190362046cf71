import { DOCUMENT, DestroyRef, Injectable, inject } from '@angular/core';

const KEY_EVENTS = ['keydown', 'keypress', 'keyup'] as const;

/**
 * The number of a press that went down where the page could not see it: a
 * key first seen repeating was pressed while another window had the focus.
 * It comes before every hold's first passing press.
 */
const BEGUN_ELSEWHERE = 0;

/**
 * Holds back the key events of every press that began before it settled.
 * Settling is the moment from which a press counts: until then, nothing
 * passes. It comes `settleMs` after the hold begins, and again `settleMs`
 * after the window gets the focus back: while another window had it, the
 * page could not follow the keys.
 */
export class KeyHold {
  /** The number of the first press that passes; none while it settles. */
  private firstPassing = Number.POSITIVE_INFINITY;
  private settling: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly pressesSoFar: () => number,
    private readonly settleMs: number,
    private readonly settledChange: (settled: boolean) => void,
    private readonly dropped: (hold: KeyHold) => void,
  ) {}

  /** Lets every key through again. */
  release(): void {
    clearTimeout(this.settling);
    this.dropped(this);
  }

  /** `press` is a press's number, or undefined for a press never seen going down. */
  passes(press: number | undefined): boolean {
    return press !== undefined && press >= this.firstPassing;
  }

  /** Starts settling: once it has, the keys pressed anew pass, and those already down still do not. */
  startSettling(): void {
    clearTimeout(this.settling);
    this.settling = setTimeout(() => {
      this.firstPassing = this.pressesSoFar() + 1;
      this.settledChange(true);
    }, this.settleMs);
  }

  /** Holds back every key again, until it has settled anew. */
  unsettle(): void {
    clearTimeout(this.settling);
    this.settling = undefined;
    if (this.firstPassing !== Number.POSITIVE_INFINITY) {
      this.firstPassing = Number.POSITIVE_INFINITY;
      this.settledChange(false);
    }
  }
}

/**
 * Knows, for each key held down, which press it is, and holds back the key
 * events that a `KeyHold` refuses before the page, the buttons or the dialog
 * kit see them. A key's repeats belong to the press that began them, told by
 * the key staying down rather than by the event's `repeat` flag, which
 * WebKitGTK does not report reliably. A key down when the window lost the
 * focus stays that press until the page sees it let go: it may still be
 * held when the focus comes back, its repeats then looking like new presses.
 * Created when the client starts, so it has seen the press that opens a
 * question.
 */
@Injectable({ providedIn: 'root' })
export class KeyPresses {
  /** Each key held down (its `code`, else its `key`) and the number of its press. */
  private readonly held = new Map<string, number>();
  private presses = 0;
  private readonly holds = new Set<KeyHold>();
  private windowFocused = true;

  constructor() {
    const view = inject(DOCUMENT).defaultView;
    if (!view) {
      return;
    }
    // Capture on the window: before any listener of the page, the kit's included.
    const onKey = (event: KeyboardEvent): void => this.onKey(event);
    // Not captured: an element's focus and blur do not bubble, only the window's own reach here.
    const onBlur = (): void => this.windowLeft();
    const onFocus = (): void => this.windowBack();
    for (const type of KEY_EVENTS) {
      view.addEventListener(type, onKey, true);
    }
    view.addEventListener('blur', onBlur);
    view.addEventListener('focus', onFocus);
    inject(DestroyRef).onDestroy(() => {
      for (const type of KEY_EVENTS) {
        view.removeEventListener(type, onKey, true);
      }
      view.removeEventListener('blur', onBlur);
      view.removeEventListener('focus', onFocus);
    });
  }

  /**
   * Holds back every key event until the hold settles, `settleMs` from now
   * (from the window's return, while another window has the focus), then
   * those of the presses before it, until released. `settledChange` hears
   * each time it settles, and each time the window's leaving unsettles it.
   */
  holdBack(settleMs: number, settledChange: (settled: boolean) => void = () => undefined): KeyHold {
    const hold = new KeyHold(
      () => this.presses,
      settleMs,
      settledChange,
      (released) => this.holds.delete(released),
    );
    this.holds.add(hold);
    if (this.windowFocused) {
      hold.startSettling();
    }
    return hold;
  }

  private windowLeft(): void {
    this.windowFocused = false;
    for (const hold of this.holds) {
      hold.unsettle();
    }
  }

  private windowBack(): void {
    if (this.windowFocused) {
      return;
    }
    this.windowFocused = true;
    for (const hold of this.holds) {
      hold.startSettling();
    }
  }

  private onKey(event: KeyboardEvent): void {
    const key = event.code || event.key;
    let press = this.held.get(key);
    if (event.type === 'keydown' && press === undefined) {
      press = event.repeat ? BEGUN_ELSEWHERE : ++this.presses;
      this.held.set(key, press);
    } else if (event.type === 'keyup') {
      this.held.delete(key);
    }
    for (const hold of this.holds) {
      if (!hold.passes(press)) {
        event.preventDefault();
        event.stopImmediatePropagation();
        return;
      }
    }
  }
}
