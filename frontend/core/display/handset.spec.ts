import { Component, Signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { isHandset } from './handset';

/** A window whose size the test sets; it answers the two media features the queries use. */
class FakeWindowMedia {
  width = 1280;
  height = 800;
  private readonly lists: { query: string; listeners: Set<(event: { matches: boolean }) => void>; last: boolean }[] = [];

  matches(query: string): boolean {
    return query.split(',').some((part) => {
      const maxWidth = /max-width:\s*([\d.]+)px/.exec(part);
      const orientation = /orientation:\s*(\w+)/.exec(part);
      const actual = this.height >= this.width ? 'portrait' : 'landscape';
      return (!maxWidth || this.width <= Number(maxWidth[1])) && (!orientation || orientation[1] === actual);
    });
  }

  matchMedia = (query: string) => {
    const list = { query, listeners: new Set<(event: { matches: boolean }) => void>(), last: this.matches(query) };
    this.lists.push(list);
    const media = this;
    return {
      media: query,
      get matches() {
        return media.matches(query);
      },
      addListener: (fn: (event: { matches: boolean }) => void) => list.listeners.add(fn),
      removeListener: (fn: (event: { matches: boolean }) => void) => list.listeners.delete(fn),
    };
  };

  resize(width: number, height: number): void {
    this.width = width;
    this.height = height;
    for (const list of this.lists) {
      const now = this.matches(list.query);
      if (now !== list.last) {
        list.last = now;
        list.listeners.forEach((fn) => fn({ matches: now }));
      }
    }
  }
}

/** The observer gathers simultaneous query changes into one report, on the next task. */
async function settle(fixture: ComponentFixture<unknown>): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve));
  await fixture.whenStable();
}

@Component({ template: '' })
class Page {
  readonly isHandset: Signal<boolean> = isHandset();
}

describe('isHandset', () => {
  let media: FakeWindowMedia;

  beforeEach(() => {
    media = new FakeWindowMedia();
    vi.stubGlobal('matchMedia', media.matchMedia);
  });

  afterEach(() => vi.unstubAllGlobals());

  it.each([
    { width: 700, height: 500, handset: true, label: 'a narrow landscape window' },
    { width: 700, height: 900, handset: false, label: 'a portrait window of 700 px' },
    { width: 599, height: 900, handset: true, label: 'a portrait window under 600 px' },
    { width: 960, height: 600, handset: false, label: 'a landscape window of 960 px' },
  ])('is $handset for $label', ({ width, height, handset }) => {
    media.resize(width, height);
    const page = TestBed.createComponent(Page).componentInstance;
    expect(page.isHandset()).toBe(handset);
  });

  it('follows the window as it changes', async () => {
    const fixture = TestBed.createComponent(Page);
    expect(fixture.componentInstance.isHandset()).toBe(false);
    media.resize(700, 500);
    await settle(fixture);
    expect(fixture.componentInstance.isHandset()).toBe(true);
    media.resize(1280, 800);
    await settle(fixture);
    expect(fixture.componentInstance.isHandset()).toBe(false);
  });
});
