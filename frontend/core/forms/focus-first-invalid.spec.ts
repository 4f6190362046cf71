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
