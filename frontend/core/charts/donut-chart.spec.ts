import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { LanguageService } from '../language/language.service';
import { DonutChart } from './donut-chart';
import { DonutSegment } from './donut-geometry';

/** A node's text pieces joined by single spaces, Intl's no-break spaces shown as plain ones. */
function shown(node: Node): string {
  const walker = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
  const pieces: string[] = [];
  while (walker.nextNode()) {
    const text = walker.currentNode.textContent!.trim();
    if (text) pieces.push(text);
  }
  return pieces.join(' ').replace(/\s+/g, ' ');
}

@Component({
  imports: [DonutChart],
  template: `<app-donut-chart [segments]="segments()" caption="Factures" centerLabel="Reste dû" centerValue="120 €" />`,
})
class Host {
  readonly segments = signal<DonutSegment[]>([]);
}

const SEGMENTS: DonutSegment[] = [
  { key: 'paid', label: 'Payées', color: 'teal', value: 3, detail: '300 €' },
  { key: 'pending_payment', label: 'Paiement partiel', color: 'blue', value: 0 },
  { key: 'issued', label: 'Émises', color: 'amber', value: 1, detail: '100 €' },
];

async function draw(segments: DonutSegment[]) {
  const fixture = TestBed.createComponent(Host);
  fixture.componentInstance.segments.set(segments);
  await fixture.whenStable();
  const chart = fixture.debugElement.children[0].componentInstance as DonutChart;
  const element: HTMLElement = fixture.nativeElement;
  const texts = (selector: string) => [...element.querySelectorAll(selector)].map(shown);
  const fire = async (selector: string, type: string) => {
    element.querySelector(selector)!.dispatchEvent(new Event(type));
    await fixture.whenStable();
  };
  return { fixture, chart, element, texts, fire };
}

describe('DonutChart', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
        { provide: LanguageService, useValue: { current: () => 'fr' } },
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
  });

  it('shows only the empty message without a total', async () => {
    const { element } = await draw(SEGMENTS.map((segment) => ({ ...segment, value: 0 })));
    expect(element.textContent!.trim()).toBe('Aucune donnée sur cette période.');
  });

  it('draws the positive slices, lists every segment with its share, and reads the chart in the centre', async () => {
    const { element, texts } = await draw(SEGMENTS);
    expect([...element.querySelectorAll('.slice')].map((slice) => slice.getAttribute('data-key'))).toEqual(['paid', 'issued']);
    expect(texts('.donut-legend li')).toEqual(['Payées 300 € 3 75 %', 'Paiement partiel 0 0 %', 'Émises 100 € 1 25 %']);
    expect(texts('.centre')).toEqual(['120 € Reste dû']);
    expect(element.querySelector('svg')!.getAttribute('aria-label')).toBe('Factures');
  });

  it('inspects a slice from the legend or the pointer: wider, the others dimmed, its figures in the centre', async () => {
    const { chart, element, texts, fire } = await draw(SEGMENTS);
    await fire('.donut-legend li[data-key="issued"]', 'focus');
    expect(chart.active()).toBe('issued');
    expect(texts('.centre')).toEqual(['1 Émises · 25 %']);
    expect(element.querySelector('.slice[data-key="issued"]')!.getAttribute('stroke-width')).toBe('22');
    expect(element.querySelector('.slice[data-key="paid"]')!.classList).toContain('dimmed');
    expect(element.querySelector('.donut-legend li.active')!.getAttribute('data-key')).toBe('issued');
    await fire('.donut-legend li[data-key="issued"]', 'blur');
    expect(chart.active()).toBeNull();
    await fire('.slice[data-key="paid"]', 'pointerenter');
    expect(chart.active()).toBe('paid');
    await fire('.donut', 'pointerleave');
    expect(texts('.centre')).toEqual(['120 € Reste dû']);
  });

  it('draws one positive segment as a full ring, the zero ones still listed', async () => {
    const { element, texts } = await draw(SEGMENTS.map((segment) => ({ ...segment, value: segment.key === 'paid' ? 4 : 0 })));
    expect(element.querySelector('circle.slice')!.getAttribute('data-key')).toBe('paid');
    expect(element.querySelectorAll('path.slice')).toHaveLength(0);
    expect(texts('.legend-share')).toEqual(['100 %', '0 %', '0 %']);
  });

  it('switches to a table with the centre figure as a note, and clears a segment that new inputs remove', async () => {
    const { chart, element, texts, fixture } = await draw(SEGMENTS);
    element.querySelector<HTMLButtonElement>('.view-toggle')!.click();
    await fixture.whenStable();
    expect(texts('thead th')).toEqual(['Catégorie', 'Nombre', 'Part', 'Montant']);
    expect(texts('tbody tr')).toEqual(['Payées 3 75 % 300 €', 'Paiement partiel 0 0 %', 'Émises 1 25 % 100 €']);
    expect(texts('.note')).toEqual(['Reste dû : 120 €']);
    expect(texts('.view-toggle')).toEqual(['donut_large Graphique']);
    chart.active.set('issued');
    fixture.componentInstance.segments.set(SEGMENTS.slice(0, 2));
    await fixture.whenStable();
    expect(chart.active()).toBeNull();
    expect(chart.showTable()).toBe(true);
  });
});
