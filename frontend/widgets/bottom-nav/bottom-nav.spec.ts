import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { RouterTestingHarness } from '@angular/router/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { fr } from '../../i18n/fr';
import { BottomTab, bottomTabsFor } from '../navigation/navigation';
import { BottomNav } from './bottom-nav';

@Component({ template: '' })
class Blank {}

@Component({
  imports: [BottomNav],
  template: `<app-bottom-nav [tabs]="tabs()" (more)="moreClicks = moreClicks + 1" />`,
})
class Frame {
  readonly tabs = signal<BottomTab[]>([]);
  moreClicks = 0;
}

const ROUTES = ['dashboard', 'billing', 'payments', 'hospitalization', 'hospitalization/stays', 'hospitalization/stays/:id', 'notifications'];

async function render(tabs: BottomTab[], url = '/dashboard') {
  const harness = await RouterTestingHarness.create(url);
  const fixture = TestBed.createComponent(Frame);
  fixture.componentInstance.tabs.set(tabs);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  return {
    harness,
    fixture,
    element,
    labels: () => [...element.querySelectorAll('.label')].map((label) => label.textContent?.trim()),
    badge: () => element.querySelector<HTMLElement>('.badge'),
    current: () => [...element.querySelectorAll('a[aria-current="page"]')].map((link) => link.getAttribute('href')),
  };
}

describe('BottomNav', () => {
  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideRouter(ROUTES.map((path) => ({ path, component: Blank }))),
        provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } }),
      ],
    });
    const transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setActiveLang('fr');
  });

  it.each([
    { roles: ['accountant'], labels: ['Accueil', 'Factures', 'Paiements', 'Séjours', 'Plus'] },
    { roles: ['nurse'], labels: ['Hospitalisation', 'Notifications', 'Plus'] },
  ])('labels the tabs of $roles with their short names, then "more"', async ({ roles, labels }) => {
    const nav = await render(bottomTabsFor(roles, 0));
    expect(nav.labels()).toEqual(labels);
    expect(nav.element.querySelector('nav')?.getAttribute('aria-label')).toBe('Navigation principale');
  });

  it.each([
    { unread: 150, text: '99+', label: '150 non lue(s)' },
    { unread: 100, text: '99+', label: '100 non lue(s)' },
    { unread: 99, text: '99', label: '99 non lue(s)' },
    { unread: 1, text: '1', label: '1 non lue(s)' },
    { unread: 0, text: null, label: null },
  ])('shows $unread unread as "$text"', async ({ unread, text, label }) => {
    const nav = await render(bottomTabsFor(['nurse'], unread));
    expect(nav.badge()?.textContent ?? null).toBe(text);
    expect(nav.badge()?.getAttribute('aria-label') ?? null).toBe(label);
  });

  it.each([
    { url: '/hospitalization/stays', current: ['/hospitalization/stays'] },
    { url: '/hospitalization/stays/7', current: ['/hospitalization/stays'] },
    { url: '/billing', current: ['/billing'] },
    { url: '/notifications', current: [] },
  ])('marks the tab of $url as the current page', async ({ url, current }) => {
    const nav = await render(bottomTabsFor(['accountant'], 0), url);
    expect(nav.current()).toEqual(current);
  });

  it('reports "more" for the frame to open its menu', async () => {
    const nav = await render(bottomTabsFor(['nurse'], 0));
    nav.element.querySelector<HTMLButtonElement>('button.more')!.click();
    expect(nav.fixture.componentInstance.moreClicks).toBe(1);
  });
});
