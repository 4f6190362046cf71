import { signal } from '@angular/core';
import { Subject } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { routeRecord } from './route-record';

describe('routeRecord', () => {
  it('resets its state when the id changes, not when the same id comes again', () => {
    const id = signal(1);
    const record = routeRecord(id);
    const error = record.state<string | null>(null);
    error.set('refused');
    id.set(1);
    expect(error()).toBe('refused');
    id.set(2);
    expect(error()).toBeNull();
    error.set('again');
    expect(error()).toBe('again');
  });

  it.each([
    { label: 'answer', emit: (answer: Subject<string>) => answer.next('order 1'), seen: 'next:order 1' },
    { label: 'failure', emit: (answer: Subject<string>) => answer.error('404'), seen: 'error:404' },
  ])('passes on an $label for the record still shown and drops one for the record left behind', ({ emit, seen }) => {
    const id = signal(1);
    const record = routeRecord(id);
    const heard: string[] = [];
    const handlers = { next: (v: string) => heard.push(`next:${v}`), error: (e: unknown) => heard.push(`error:${String(e)}`) };

    const current = new Subject<string>();
    record.send(current, handlers);
    emit(current);
    expect(heard).toEqual([seen]);

    const stale = new Subject<string>();
    record.send(stale, handlers);
    id.set(2);
    emit(stale);
    expect(heard).toEqual([seen]);
  });

  it('drops a callback made for an earlier record even after coming back to it', () => {
    const id = signal(1);
    const record = routeRecord(id);
    const heard: number[] = [];
    const late = record.forCurrent((n: number) => heard.push(n));
    id.set(2);
    late(1);
    id.set(1);
    late(2);
    // Back on record 1 the page started afresh: an answer to the earlier visit would undo that.
    expect(heard).toEqual([]);
  });
});
