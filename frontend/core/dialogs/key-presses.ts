import { DOCUMENT, DestroyRef, Injectable, inject } from '@angular/core';

const KEY_EVENTS = ['keydown', 'keypress', 'keyup'] as const;

/**
 * Holds back the key events of every press that began before it settled.
 * Settling is the moment from which a press counts: until then, nothing
 * passes.
 */
export class KeyHold {
  /** The number of the first press that passes; none until it settles. */
  private firstPassing = Number.POSITIVE_INFINITY;

  constructor(
    private readonly pressesSoFar: () => number,
    private readonly dropped: (hold: KeyHold) => void,
  ) {}

  /** From now on, the keys pressed anew pass; those already down still do not. */
  settle(): void {
    this.firstPassing = this.pressesSoFar() + 1;
  }

  /** Lets every key through again. */
  release(): void {
    this.dropped(this);
  }

  /** `press` is a press's number, or undefined for a press never seen going down. */
  passes(press: number | undefined): boolean {
    return press !== undefined && press >= this.firstPassing;
  }
}

/**
 * Knows, for each key held down, which press it is, and holds back the key
 * events that a `KeyHold` refuses before the page, the buttons or the dialog
 * kit see them. A key's repeats belong to the press that began them, told by
 * the key staying down rather than by the event's `repeat` flag, which
 * WebKitGTK does not report reliably. Created when the client starts, so it
 * has seen the press that opens a question.
 */
@Injectable({ providedIn: 'root' })
export class KeyPresses {
  /** Each key held down (its `code`, else its `key`) and the number of its press. */
  private readonly held = new Map<string, number>();
  private presses = 0;
  private readonly holds = new Set<KeyHold>();

  constructor() {
    const view = inject(DOCUMENT).defaultView;
    if (!view) {
      return;
    }
    // Capture on the window: before any listener of the page, the kit's included.
    const onKey = (event: KeyboardEvent): void => this.onKey(event);
    // A key let go while another window had the focus sends no keyup here.
    // Not captured: an element's blur does not bubble, only the window's own reaches here.
    const onBlur = (): void => this.held.clear();
    for (const type of KEY_EVENTS) {
      view.addEventListener(type, onKey, true);
    }
    view.addEventListener('blur', onBlur);
    inject(DestroyRef).onDestroy(() => {
      for (const type of KEY_EVENTS) {
        view.removeEventListener(type, onKey, true);
      }
      view.removeEventListener('blur', onBlur);
    });
  }

  /** Holds back every key event until the hold settles, then those of the presses before it, until released. */
  holdBack(): KeyHold {
    const hold = new KeyHold(
      () => this.presses,
      (released) => this.holds.delete(released),
    );
    this.holds.add(hold);
    return hold;
  }

  private onKey(event: KeyboardEvent): void {
    const key = event.code || event.key;
    let press = this.held.get(key);
    if (event.type === 'keydown' && press === undefined) {
      press = ++this.presses;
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
