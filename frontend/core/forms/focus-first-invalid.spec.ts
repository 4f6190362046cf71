import { signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { form } from '@angular/forms/signals';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { focusFirstInvalid } from './focus-first-invalid';

describe('focusFirstInvalid', () => {
  let host: HTMLElement;
  let scrolled: HTMLElement[];
  let scrollOptions: unknown[];

  beforeEach(() => {
    vi.useFakeTimers();
    scrolled = [];
    scrollOptions = [];
    // jsdom lays nothing out, so it has no scrolling of its own.
    Element.prototype.scrollIntoView = function (this: HTMLElement, options?: unknown) {
      scrolled.push(this);
      scrollOptions.push(options);
    };
    host = document.createElement('form');
    host.innerHTML = `
      <div class="mat-mdc-form-field first"><input class="a" /></div>
      <div class="mat-mdc-form-field mat-form-field-invalid second"><label>x</label><textarea class="b"></textarea></div>
      <div class="mat-mdc-form-field mat-form-field-invalid third"><input class="c" /></div>
    `;
    document.body.append(host);
  });

  afterEach(() => {
    host.remove();
    vi.useRealTimers();
    delete (Element.prototype as Partial<Element>).scrollIntoView;
  });

  it('marks the given fields touched at once', () => {
    const picker = TestBed.runInInjectionContext(() => form(signal({ patient: null as number | null })));
    focusFirstInvalid(host, picker.patient);
    expect(picker.patient().touched()).toBe(true);
  });

  it('100 ms later centres the first invalid field smoothly and focuses its control without scrolling again', () => {
    const focus = vi.spyOn(HTMLTextAreaElement.prototype, 'focus');
    focusFirstInvalid(host);

    vi.advanceTimersByTime(99);
    expect(scrolled).toEqual([]);

    vi.advanceTimersByTime(1);
    expect(scrolled).toEqual([host.querySelector('.second')]);
    expect(scrollOptions).toEqual([{ behavior: 'smooth', block: 'center' }]);
    expect(document.activeElement).toBe(host.querySelector('textarea.b'));
    expect(focus).toHaveBeenCalledWith({ preventScroll: true });
  });

  it('does nothing when no field is invalid', () => {
    host.querySelectorAll('.mat-form-field-invalid').forEach((field) => field.classList.remove('mat-form-field-invalid'));
    focusFirstInvalid(host);
    vi.advanceTimersByTime(100);
    expect(scrolled).toEqual([]);
    expect(document.activeElement).toBe(document.body);
  });
});

/**
 * A dialog whose view shows 468px of a long form, the invalid field far down.
 * The page's smooth scroll is played a step a frame towards the place the
 * field held when it started, as a browser plays it; lines drawn as it
 * passes them may move the field meanwhile.
 */
describe('focusFirstInvalid in a long form', () => {
  const VIEW_TOP = 100;
  const VIEW_HEIGHT = 468;
  const FIELD_HEIGHT = 76;
  const FRAME_MS = 16;
  const STEPS = 10;

  let view: HTMLElement;
  let field: HTMLElement;
  let scrollTop: number;
  let fieldAt: number;
  let contentHeight: number;
  let steps: number[];
  let scrolls: string[];
  let frames: FrameRequestCallback[];
  let now: number;
  /** How far the lines passed move the field up on the scroll's first step. */
  let linesDrawn: number;
  /** Frames before the smooth scroll takes its first step. */
  let startsAfter: number;

  const centred = () => Math.min(fieldAt + FIELD_HEIGHT / 2 - VIEW_HEIGHT / 2, contentHeight - VIEW_HEIGHT);
  const fieldBox = () => field.getBoundingClientRect();

  beforeEach(() => {
    vi.useFakeTimers();
    scrollTop = 0;
    fieldAt = 11_635;
    contentHeight = 12_639;
    steps = [];
    scrolls = [];
    frames = [];
    now = 0;
    linesDrawn = 0;
    startsAfter = 0;
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    Object.defineProperty(document.documentElement, 'clientHeight', { configurable: true, value: 800 });
    Element.prototype.scrollIntoView = function (this: HTMLElement, options?: ScrollIntoViewOptions | boolean) {
      const behavior = typeof options === 'object' ? options.behavior! : 'auto';
      scrolls.push(behavior);
      const target = centred();
      if (behavior === 'smooth') {
        const from = scrollTop;
        steps = [...Array<number>(startsAfter).fill(from), ...Array.from({ length: STEPS }, (_, step) => from + ((target - from) * (step + 1)) / STEPS)];
      } else {
        steps = [];
        scrollTop = target;
      }
    };

    view = document.createElement('div');
    view.style.overflowY = 'auto';
    view.innerHTML = `
      <form>
        <div class="mat-mdc-form-field line-1"><input class="description-1" /></div>
        <div class="mat-mdc-form-field mat-form-field-invalid line-58"><input class="description-58" /></div>
      </form>
    `;
    document.body.append(view);
    field = view.querySelector('.line-58')!;
    Object.defineProperty(view, 'clientHeight', { value: VIEW_HEIGHT });
    view.getBoundingClientRect = () => new DOMRect(0, VIEW_TOP, 800, VIEW_HEIGHT);
    field.getBoundingClientRect = () => new DOMRect(0, VIEW_TOP + fieldAt - scrollTop, 600, FIELD_HEIGHT);
  });

  afterEach(() => {
    view.remove();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    delete (Element.prototype as Partial<Element>).scrollIntoView;
    Reflect.deleteProperty(document.documentElement, 'clientHeight');
    vi.restoreAllMocks();
  });

  /** One frame: the smooth scroll's next step, with the lines it passes drawn, then the page's frame callbacks. */
  function frame(): void {
    const step = steps.shift();
    if (step !== undefined) {
      if (step !== scrollTop && linesDrawn > 0) {
        fieldAt -= linesDrawn;
        contentHeight -= linesDrawn;
        linesDrawn = 0;
      }
      scrollTop = Math.min(step, contentHeight - VIEW_HEIGHT);
    }
    now += FRAME_MS;
    const due = frames;
    frames = [];
    due.forEach((callback) => callback(now));
  }

  function saveAndPlay(during?: () => void): void {
    vi.spyOn(performance, 'now').mockImplementation(() => now);
    focusFirstInvalid(view.querySelector('form')!);
    vi.advanceTimersByTime(100);
    for (let count = 0; count < 60; count++) {
      if (count === 3) during?.();
      frame();
    }
  }

  function inView(): boolean {
    const box = fieldBox();
    return box.top >= VIEW_TOP && box.bottom <= VIEW_TOP + VIEW_HEIGHT;
  }

  it.each([
    ['lines drawn as the scroll passes them moved the field up, so it ended past it', () => (linesDrawn = 1176)],
    ['the smooth scroll never started', () => (startsAfter = 1_000)],
    ['lines drawn as the scroll passes them moved the field a little, so it ended in sight above the middle', () => (linesDrawn = 100)],
  ])('brings the field into the middle of the view at once once the smooth scroll rests, when %s', (_, setUp) => {
    setUp();
    saveAndPlay();
    expect(scrolls).toEqual(['smooth', 'instant']);
    expect(inView()).toBe(true);
    expect(fieldBox().top - VIEW_TOP + FIELD_HEIGHT / 2).toBe(VIEW_HEIGHT / 2);
    expect(document.activeElement).toBe(view.querySelector('input.description-58'));
  });

  it('stops after one jump when the field lies too near the end of the form for the middle: it stays in sight as near as it goes', () => {
    contentHeight = fieldAt + 120;
    saveAndPlay();
    expect(scrolls).toEqual(['smooth', 'instant']);
    expect(inView()).toBe(true);
    expect(fieldBox().bottom).toBe(VIEW_TOP + VIEW_HEIGHT - 44);
  });

  it.each([
    ['the smooth scroll lands on it', () => undefined, undefined],
    ['the smooth scroll starts late and lands on it', () => (startsAfter = 8), undefined],
    ['the user scrolls with the wheel meanwhile', () => (linesDrawn = 1176), () => window.dispatchEvent(new WheelEvent('wheel'))],
    ['the user moves to another field meanwhile', () => (linesDrawn = 1176), () => view.querySelector<HTMLElement>('input.description-1')!.focus()],
  ])('leaves the smooth scroll alone when %s', (_, setUp, during) => {
    setUp();
    saveAndPlay(during);
    expect(scrolls).toEqual(['smooth']);
  });
});
