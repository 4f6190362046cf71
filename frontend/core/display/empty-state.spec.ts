import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { EmptyState } from './empty-state';

@Component({
  imports: [EmptyState],
  template: `<app-empty-state icon="group" message="Aucun patient" [padded]="padded()"><button>extra</button></app-empty-state>`,
})
class Host {
  readonly padded = signal(true);
}

describe('EmptyState', () => {
  it('shows the icon hidden from assistive technology, the message and projected content', async () => {
    const fixture = TestBed.createComponent(Host);
    await fixture.whenStable();
    const box: HTMLElement = fixture.nativeElement.querySelector('app-empty-state');
    expect(box.classList).toContain('app-empty-state');
    expect(box.querySelector('mat-icon')?.textContent).toBe('group');
    expect(box.querySelector('mat-icon')?.getAttribute('aria-hidden')).toBe('true');
    expect(box.querySelector('p')?.textContent).toBe('Aucun patient');
    expect(box.querySelector('button')?.textContent).toBe('extra');
    expect(box.classList).not.toContain('compact');

    fixture.componentInstance.padded.set(false);
    await fixture.whenStable();
    expect(box.classList).toContain('compact');
  });
});
