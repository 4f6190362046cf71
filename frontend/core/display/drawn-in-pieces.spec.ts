import { Component, signal } from '@angular/core';
import { ComponentFixture, TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { drawnInPieces } from './drawn-in-pieces';

const numbers = (count: number) => Array.from({ length: count }, (_, index) => `line ${index + 1}`);

@Component({
  template: `@for (item of pieces.items(); track item) {
    <p>{{ item }}</p>
  }`,
})
class Lines {
  readonly list = signal(numbers(20));
  readonly pieces = drawnInPieces(() => this.list(), { first: 6, step: 5 });
}

describe('drawnInPieces', () => {
  let frames: FrameRequestCallback[];
  let fixture: ComponentFixture<Lines>;

  beforeEach(() => {
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', () => undefined);
  });
  afterEach(() => vi.unstubAllGlobals());

  async function drawn(): Promise<string[]> {
    await fixture.whenStable();
    return Array.from(fixture.nativeElement.querySelectorAll('p'), (line: Element) => line.textContent!.trim());
  }

  async function nextFrame(): Promise<void> {
    frames.splice(0).forEach((callback) => callback(performance.now()));
    await fixture.whenStable();
  }

  async function open(list = numbers(20)): Promise<Lines> {
    fixture = TestBed.createComponent(Lines);
    fixture.componentInstance.list.set(list);
    await fixture.whenStable();
    return fixture.componentInstance;
  }

  it('draws a screenful at once, then a few lines a frame, in order, until all are drawn', async () => {
    const lines = await open();
    const counts = [(await drawn()).length];
    // Complete only once the last line is drawn, not while lines are still coming.
    const complete = [lines.pieces.complete()];
    while ((await drawn()).length < 20) {
      await nextFrame();
      counts.push((await drawn()).length);
      complete.push(lines.pieces.complete());
    }
    expect(counts).toEqual([6, 11, 16, 20]);
    expect(complete).toEqual([false, false, false, true]);
    expect(await drawn()).toEqual(numbers(20));
  });

  it('draws a short list whole at once, and is complete at once', async () => {
    const lines = await open(numbers(4));
    expect(await drawn()).toEqual(numbers(4));
    expect(lines.pieces.complete()).toBe(true);
  });

  it('shows a line added once all are drawn at once, and follows lines removed', async () => {
    const lines = await open(numbers(8));
    await nextFrame();
    lines.list.update((list) => [...list, 'added']);
    expect(await drawn()).toEqual([...numbers(8), 'added']);
    lines.list.update((list) => list.slice(1));
    expect(await drawn()).toEqual([...numbers(8).slice(1), 'added']);
  });

  it('draws every line when asked, and a screenful again when the record is read anew', async () => {
    const lines = await open();
    lines.pieces.drawAll();
    expect(await drawn()).toEqual(numbers(20));

    lines.list.set(numbers(30).map((line) => `${line} again`));
    lines.pieces.restart();
    expect((await drawn()).length).toBe(6);
    expect(lines.pieces.complete()).toBe(false);
    for (let frame = 0; frame < 5; frame++) {
      await nextFrame();
    }
    expect(await drawn()).toEqual(numbers(30).map((line) => `${line} again`));
  });
});
