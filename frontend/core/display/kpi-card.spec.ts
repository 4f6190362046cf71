import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { KpiCard, KpiTone } from './kpi-card';

@Component({
  imports: [KpiCard],
  template: `<app-kpi-card icon="event" label="Rendez-vous du jour" [value]="value()" [tone]="tone()" [loading]="loading()" />`,
})
class Host {
  readonly value = signal<string | number | null>(12);
  readonly tone = signal<KpiTone>('primary');
  readonly loading = signal(false);
}

describe('KpiCard', () => {
  it('shows the value and label, and a spinner in place of the value while loading', async () => {
    const fixture = TestBed.createComponent(Host);
    await fixture.whenStable();
    const element: HTMLElement = fixture.nativeElement;
    expect(element.querySelector('.value')?.textContent).toBe('12');
    expect(element.querySelector('.label')?.textContent).toBe('Rendez-vous du jour');
    expect(element.querySelector('mat-progress-spinner')).toBeNull();

    fixture.componentInstance.loading.set(true);
    await fixture.whenStable();
    expect(element.querySelector('.value')).toBeNull();
    expect(element.querySelector('mat-progress-spinner')).not.toBeNull();
    expect(element.querySelector('.label')?.textContent).toBe('Rendez-vous du jour');
  });

  it('carries the kit card class and the tone class', async () => {
    const fixture = TestBed.createComponent(Host);
    fixture.componentInstance.tone.set('warning');
    await fixture.whenStable();
    const card: HTMLElement = fixture.nativeElement.querySelector('mat-card');
    expect([...card.classList]).toEqual(expect.arrayContaining(['kpi-card', 'tone-warning', 'mat-mdc-card']));
    expect(card.querySelector('.icon')?.getAttribute('aria-hidden')).toBe('true');
  });
});
