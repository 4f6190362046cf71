import { registerLocaleData } from '@angular/common';
import localeFr from '@angular/common/locales/fr';
import { Component, LOCALE_ID, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';

import { LanguageService } from '../language/language.service';
import { RecordCard, RecordCardData } from './record-card';

declare const process: { env: Record<string, string | undefined> };

@Component({
  imports: [RecordCard],
  template: `
    <app-record-card [card]="card()">
      <p cardExtra>Allergie : pénicilline</p>
      @if (canEdit()) {
        <button type="button">Modifier</button>
      }
    </app-record-card>
  `,
})
class Host {
  readonly card = signal<RecordCardData>({ title: 'Awa Diop', fields: [] });
  readonly canEdit = signal(true);
}

async function render(card: RecordCardData, lang: 'fr' | 'en' = 'fr') {
  TestBed.configureTestingModule({
    providers: [
      { provide: LOCALE_ID, useValue: lang },
      { provide: LanguageService, useValue: { current: signal(lang) } },
    ],
  });
  const fixture = TestBed.createComponent(Host);
  fixture.componentInstance.card.set(card);
  await fixture.whenStable();
  const element: HTMLElement = fixture.nativeElement;
  const values = () =>
    Object.fromEntries([...element.querySelectorAll('dl > div')].map((row) => [row.querySelector('dt')!.textContent, row.querySelector('dd')!.textContent!.trim()]));
  return { fixture, element, article: element.querySelector('article')!, values };
}

describe('RecordCard', () => {
  beforeAll(() => registerLocaleData(localeFr));

  describe('status and tone', () => {
    it('without a status has the neutral edge and no chip', async () => {
      const { article } = await render({ title: 'Awa Diop', fields: [] });
      expect(article.classList).toContain('tone-neutral');
      expect(article.querySelector('.chip')).toBeNull();
    });

    it('with a status colours the edge and shows the chip', async () => {
      const { article } = await render({ title: 'F-0012', status: { label: 'Annulée', tone: 'error' }, fields: [] });
      expect(article.classList).toContain('tone-error');
      expect(article.querySelector('.chip')?.textContent).toBe('Annulée');
    });

    it('dims a muted record', async () => {
      const { article } = await render({ title: 'Cardiologie', muted: true, fields: [] });
      expect(article.classList).toContain('muted');
    });
  });

  describe('header', () => {
    it('shows title and subtitle', async () => {
      const { article } = await render({ title: 'Awa Diop', subtitle: 'P-000123', fields: [] });
      expect(article.querySelector('.title')?.textContent).toBe('Awa Diop');
      expect(article.querySelector('.subtitle')?.textContent).toBe('P-000123');
    });

    it.each([
      { label: 'a photo avatar', card: { photo: { src: null, kind: 'doctor' as const }, initials: 'AD' }, avatar: true, text: '' },
      { label: 'initials', card: { initials: 'AD', icon: 'event' }, avatar: false, text: 'AD' },
      { label: 'the icon', card: { icon: 'event' }, avatar: false, text: 'event' },
      { label: 'the default icon', card: {}, avatar: false, text: 'description' },
    ])('marks the record with $label, hidden from assistive technology', async ({ card, avatar, text }) => {
      const { article } = await render({ title: 'Awa Diop', fields: [], ...card });
      const mark = article.querySelector('.mark')!;
      expect(mark.getAttribute('aria-hidden')).toBe('true');
      expect(!!mark.querySelector('app-avatar')).toBe(avatar);
      if (avatar) {
        expect(mark.querySelector<HTMLElement>('app-avatar')!.style.width).toBe('56px');
        expect(mark.querySelector('.kind-doctor')).not.toBeNull();
      } else {
        expect(mark.textContent?.trim()).toBe(text);
      }
    });
  });

  describe('fields', () => {
    const zone = process.env['TZ'];
    afterEach(() => {
      process.env['TZ'] = zone;
    });

    it('shows an em dash for an empty value, even one with a format or currency', async () => {
      const { values } = await render({
        title: 'x',
        fields: [
          { label: 'Né le', value: '', date: 'mediumDate' },
          { label: 'Solde', value: '', currency: 'XOF' },
          { label: 'Téléphone', value: null },
          { label: 'Adresse', value: undefined },
          { label: 'Visites', value: 0 },
        ],
      });
      expect(values()).toEqual({ 'Né le': '—', Solde: '—', Téléphone: '—', Adresse: '—', Visites: '0' });
    });

    it.each([
      { lang: 'fr' as const, date: '15 janv. 2025', money: '1\u202F500\u00A0F CFA' },
      { lang: 'en' as const, date: 'Jan 15, 2025', money: '1,500\u00A0F CFA' },
    ])('formats dates and amounts in $lang, a server day never shifted by the time zone', async ({ lang, date, money }) => {
      process.env['TZ'] = 'America/Los_Angeles';
      const { values } = await render(
        {
          title: 'x',
          fields: [
            { label: 'date', value: '2025-01-15', date: 'mediumDate' },
            { label: 'total', value: '1500.00', currency: 'XOF' },
          ],
        },
        lang,
      );
      expect(values()).toEqual({ date, total: money });
    });
  });

  describe('projected content', () => {
    it('puts marked content under the fields and the actions in the foot', async () => {
      const { article } = await render({ title: 'x', fields: [{ label: 'a', value: 'b' }] });
      const footer = article.querySelector('footer')!;
      expect(footer.hidden).toBe(false);
      expect(footer.querySelector('button')?.textContent).toBe('Modifier');
      const extra = article.querySelector('[cardExtra]')!;
      expect(extra.closest('footer')).toBeNull();
      expect(article.querySelector('dl')!.compareDocumentPosition(extra) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    });

    it('hides the foot when the actions rendered no button', async () => {
      const { fixture, article } = await render({ title: 'x', fields: [] });
      fixture.componentInstance.canEdit.set(false);
      await fixture.whenStable();
      expect(article.querySelector('footer')!.hidden).toBe(true);

      fixture.componentInstance.canEdit.set(true);
      await fixture.whenStable();
      expect(article.querySelector('footer')!.hidden).toBe(false);
    });
  });
});
