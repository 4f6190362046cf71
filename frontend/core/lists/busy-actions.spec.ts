import { Component } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { ObservableInput, Subject, of, throwError } from 'rxjs';
import { describe, expect, it, vi } from 'vitest';

import { BusyActions, BusyButton } from './busy-actions';

describe('BusyActions', () => {
  it('marks the row at the press: a second press before the answer starts nothing, other rows stay free', () => {
    const busy = new BusyActions();
    const answer = new Subject<string>();
    const work = vi.fn(() => answer);
    const next = vi.fn();

    busy.run(7, 'checkIn', work, { next });
    busy.run(7, 'checkIn', work, { next });
    busy.run(7, 'cancel', work, { next });

    expect(work).toHaveBeenCalledTimes(1);
    expect([busy.isBusy(7), busy.isBusy(7, 'checkIn'), busy.isBusy(7, 'cancel'), busy.isBusy(8)]).toEqual([true, true, false, false]);

    const other = vi.fn(() => of('done'));
    busy.run(8, 'cancel', other);
    expect(other).toHaveBeenCalledTimes(1);

    answer.next('checked in');
    answer.complete();
    expect(next).toHaveBeenCalledExactlyOnceWith('checked in');
    expect(busy.isBusy(7)).toBe(false);
  });

  it.each<{ end: string; work: () => ObservableInput<unknown> }>([
    { end: 'an answer', work: () => of('ok') },
    { end: 'a failure', work: () => throwError(() => new Error('refused')) },
    { end: 'a question answered no', work: async () => false },
    { end: 'a rejected promise', work: () => Promise.reject(new Error('refused')) },
    {
      end: 'a throw before any request',
      work: () => {
        throw new Error('no id');
      },
    },
  ])('frees the row after $end', async ({ work }) => {
    const busy = new BusyActions();
    const error = vi.fn();
    busy.run('refunds', '12', work, { error });
    await Promise.resolve();
    await Promise.resolve();

    expect(busy.isBusy('refunds')).toBe(false);
    const again = vi.fn(() => of(null));
    busy.run('refunds', '12', again);
    expect(again).toHaveBeenCalledTimes(1);
  });
});

@Component({
  imports: [BusyButton],
  template: `
    <button type="button" [disabled]="busy.isBusy(1)" [appBusy]="busy.isBusy(1, 'archive')" (click)="archive()">Archive</button>
    <button type="button" class="restore" [disabled]="busy.isBusy(1)" [appBusy]="busy.isBusy(1, 'restore')">Restore</button>
  `,
})
class OneRow {
  readonly busy = new BusyActions();
  readonly answer = new Subject<void>();
  sent = 0;

  archive(): void {
    this.busy.run(1, 'archive', () => {
      this.sent += 1;
      return this.answer;
    });
  }
}

describe('BusyButton', () => {
  it('two clicks in one task send once; the row is disabled, the pressed button busy, until the answer', async () => {
    const fixture = TestBed.createComponent(OneRow);
    await fixture.whenStable();
    const [archive, restore] = Array.from((fixture.nativeElement as HTMLElement).querySelectorAll('button'));

    archive!.click();
    archive!.click();
    expect(fixture.componentInstance.sent).toBe(1);

    await fixture.whenStable();
    expect([archive!.disabled, restore!.disabled]).toEqual([true, true]);
    expect([archive!.getAttribute('aria-busy'), restore!.getAttribute('aria-busy')]).toEqual(['true', null]);
    expect(archive!.classList.contains('app-busy')).toBe(true);

    fixture.componentInstance.answer.complete();
    await fixture.whenStable();
    expect([archive!.disabled, archive!.getAttribute('aria-busy'), archive!.classList.contains('app-busy')]).toEqual([false, null, false]);
  });
});
