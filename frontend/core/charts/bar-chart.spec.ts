import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { BarChart } from './bar-chart';
import { BarSeries } from './bar-geometry';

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
  imports: [BarChart],
  template: `<app-bar-chart [categories]="categories()" [categoryTitles]="titles()" [series]="series()" caption="Rendez-vous" [format]="format" />`,
})
class Host {
  readonly categories = signal<string[]>([]);
  readonly titles = signal<string[] | null>(null);
  readonly series = signal<BarSeries[]>([]);
  readonly format = (value: number) => `${value}!`;
}

const DONE: BarSeries = { key: 'done', label: 'Honorés', color: 'blue', values: [3, 0, 5] };
const MISSED: BarSeries = { key: 'missed', label: 'Absences', color: 'amber', values: [1, 0, 2] };

async function draw(categories: string[], list: BarSeries[], titles: string[] | null = null) {
  const fixture = TestBed.createComponent(Host);
  fixture.componentInstance.categories.set(categories);
  fixture.componentInstance.titles.set(titles);
  fixture.componentInstance.series.set(list);
  await fixture.whenStable();
  const chart = fixture.debugElement.children[0].componentInstance as BarChart;
  chart.width.set(600);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const svg = () => element.querySelector('svg');
  const texts = (selector: string) => [...element.querySelectorAll(selector)].map(shown);
  return {
    fixture,
    chart,
    element,
    svg,
    texts,
    key: async (name: string) => {
      const event = new KeyboardEvent('keydown', { key: name, cancelable: true });
      svg()!.dispatchEvent(event);
      await fixture.whenStable();
      return event.defaultPrevented;
    },
    focus: async () => {
      svg()!.dispatchEvent(new FocusEvent('focus'));
      await fixture.whenStable();
    },
    tooltip: () => (element.querySelector('.tooltip') ? texts('.tooltip-title, .tooltip-row').join(' | ') : null),
    toggle: async () => {
      element.querySelector<HTMLButtonElement>('.view-toggle')!.click();
      await fixture.whenStable();
    },
  };
}

describe('BarChart', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })] });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
  });

  it('shows only the empty message when every value is 0: no toggle, no legend, no plot', async () => {
    const { element, svg } = await draw(['a', 'b'], [{ ...DONE, values: [0, 0] }, { ...MISSED, values: [0, 0] }]);
    expect(element.textContent!.trim()).toBe('Aucune donnée sur cette période.');
    expect(svg()).toBeNull();
  });

  it('draws a focusable plot with graduations, a legend of series totals and the stacked segments', async () => {
    const { svg, texts, element } = await draw(['1 mars', '2 mars', '3 mars'], [DONE, MISSED]);
    expect(svg()!.getAttribute('role')).toBe('img');
    expect(svg()!.getAttribute('tabindex')).toBe('0');
    expect(svg()!.getAttribute('aria-label')).toBe('Rendez-vous');
    expect(texts('.tick')).toEqual(['0!', '2!', '4!', '6!', '8!']);
    expect(texts('.category')).toEqual(['1 mars', '2 mars', '3 mars']);
    expect(texts('.legend li')).toEqual(['Honorés 8!', 'Absences 3!']);
    expect([...element.querySelectorAll('.segment')].map((path) => path.getAttribute('data-key'))).toEqual(['done', 'missed', 'done', 'missed']);
    expect(texts('.view-toggle')).toEqual(['table_rows Tableau']);
  });

  it('reads the columns with the keys from the last one, with a total row, and lets other keys pass', async () => {
    const { chart, key, focus, tooltip, element, fixture } = await draw(['1 mars', '2 mars', '3 mars'], [DONE, MISSED], ['Dimanche 1 mars', 'Lundi 2 mars', 'Mardi 3 mars']);
    await focus();
    expect(chart.active()).toBe(2);
    expect(tooltip()).toBe('Mardi 3 mars | 5! Honorés | 2! Absences | 7! Total');
    expect(element.querySelector('.tooltip')!.getAttribute('role')).toBe('status');
    expect(element.querySelector('.highlight')).not.toBeNull();
    expect(await key('ArrowRight')).toBe(true);
    expect(chart.active()).toBe(2);
    expect(await key('ArrowLeft')).toBe(true);
    expect(await key('ArrowLeft')).toBe(true);
    expect(await key('ArrowLeft')).toBe(true);
    expect(chart.active()).toBe(0);
    // An empty column's tooltip stands just above the baseline.
    await key('ArrowRight');
    expect(tooltip()).toBe('Lundi 2 mars | 0! Honorés | 0! Absences | 0! Total');
    expect(element.querySelector<HTMLElement>('.tooltip')!.style.top).toBe(`${12 + 180 - 8}px`);
    for (const other of ['ArrowUp', 'Home', 'Enter']) {
      expect(await key(other)).toBe(false);
    }
    element.querySelector('svg')!.dispatchEvent(new FocusEvent('blur'));
    await fixture.whenStable();
    expect(chart.active()).toBeNull();
  });

  it('makes the column under the pointer active and clears it when the pointer leaves', async () => {
    const { chart, element, fixture, tooltip } = await draw(['1 mars', '2 mars', '3 mars'], [DONE]);
    // What a pointer coming onto the column sends first, up through the plot.
    element.querySelectorAll('.hit')[0].dispatchEvent(new PointerEvent('pointerover', { bubbles: true }));
    await fixture.whenStable();
    expect(chart.active()).toBe(0);
    // One series: no total row.
    expect(tooltip()).toBe('1 mars | 3! Honorés');
    element.querySelector('svg')!.dispatchEvent(new PointerEvent('pointerleave'));
    await fixture.whenStable();
    expect(tooltip()).toBeNull();
  });

  it('switches to a table of the same figures and back, and a single series has no legend nor total column', async () => {
    const several = await draw(['1 mars', '2 mars', '3 mars'], [DONE, MISSED], ['Dimanche 1 mars', 'Lundi 2 mars', 'Mardi 3 mars']);
    await several.toggle();
    expect(several.svg()).toBeNull();
    expect(several.element.querySelector('.legend')).toBeNull();
    expect(several.texts('caption')).toEqual(['Rendez-vous']);
    expect(several.texts('thead th')).toEqual(['Période', 'Honorés', 'Absences', 'Total']);
    expect(several.texts('tbody tr')).toEqual(['Dimanche 1 mars 3! 1! 4!', 'Lundi 2 mars 0! 0! 0!', 'Mardi 3 mars 5! 2! 7!']);
    expect(several.texts('.view-toggle')).toEqual(['bar_chart Graphique']);
    await several.toggle();
    expect(several.svg()).not.toBeNull();

    const single = await draw(['1 mars', '2 mars', '3 mars'], [DONE]);
    expect(single.element.querySelector('.legend')).toBeNull();
    await single.toggle();
    expect(single.texts('thead th')).toEqual(['Période', 'Honorés']);
  });

  it('keeps the active column and the view through new inputs, and clears a column they remove', async () => {
    const { chart, fixture, focus } = await draw(['1 mars', '2 mars', '3 mars'], [DONE]);
    await focus();
    chart.showTable.set(true);
    fixture.componentInstance.series.set([{ ...DONE, values: [1, 2, 3] }]);
    await fixture.whenStable();
    expect(chart.active()).toBe(2);
    expect(chart.showTable()).toBe(true);
    fixture.componentInstance.categories.set(['1 mars']);
    await fixture.whenStable();
    expect(chart.active()).toBeNull();
  });
});
