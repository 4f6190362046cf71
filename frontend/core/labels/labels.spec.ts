import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { labelMap } from './label-map';
import { StatusChip } from './status-chip';
import { ToneTable, activeBadge, statusChipClass, statusTone } from './status-tone';

/** The tones of hospital stays, where a cancelled stay is no failure. */
const STAY_TONES: ToneTable = { planned: 'warning', admitted: 'info', discharged: 'success', cancelled: 'neutral' };

@Component({
  imports: [StatusChip],
  template: `
    @let shown = chip();
    @if (shown.tones) {
      <app-status-chip [status]="shown.status" [label]="shown.label" [tones]="shown.tones" />
    } @else {
      <app-status-chip [status]="shown.status" [label]="shown.label" />
    }
  `,
})
class ChipHost {
  readonly chip = signal<{ status: string; label: string | undefined; tones: ToneTable | undefined }>({ status: '', label: '', tones: undefined });
}

describe('labels and tones', () => {
  let transloco: TranslocoService;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'fr' } })],
    });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
    transloco.setActiveLang('fr');
  });

  describe('labelMap', () => {
    it('keeps the order of its keys and translates each in the active language', () => {
      const gender = labelMap('labels.gender', ['male', 'female', 'other']);
      expect(Object.keys(gender)).toEqual(['male', 'female', 'other']);
      expect(Object.values(gender)).toEqual(['Homme', 'Femme', 'Autre']);
    });

    it('reads the dictionary at the moment a property is read', () => {
      const gender = labelMap('labels.gender', ['male']);
      transloco.setActiveLang('en');
      expect(gender.male).toBe('Male');
    });

    it('has no property for a value outside the table, and none can be added or changed', () => {
      const gender = labelMap('labels.gender', ['male']) as Record<string, string>;
      expect(gender['robot']).toBeUndefined();
      expect(() => (gender['male'] = 'x')).toThrow();
      expect(() => (gender['robot'] = 'x')).toThrow();
    });
  });

  describe('statusTone', () => {
    it.each([
      ['pending', 'warning'],
      ['confirmed', 'success'],
      ['completed', 'info'],
      ['cancelled', 'error'],
      ['no_show', 'error'],
      ['draft', 'neutral'],
      ['validated', 'success'],
      ['issued', 'info'],
      ['pending_payment', 'warning'],
      ['paid', 'success'],
      ['refunded', 'neutral'],
      ['active', 'success'],
      ['inactive', 'neutral'],
      ['archived', 'neutral'],
      ['ok', 'success'],
      ['low', 'warning'],
      ['over', 'info'],
      ['requested', 'neutral'],
      ['constructor', 'neutral'],
      ['', 'neutral'],
      [null, 'neutral'],
    ])('%s → %s', (status, tone) => {
      expect(statusTone(status)).toBe(tone);
    });

    it('names the chip class after the tone', () => {
      expect(statusChipClass('warning')).toBe('status-chip-warning');
    });

    it.each([
      ['cancelled', 'neutral'],
      ['admitted', 'info'],
      ['discharged', 'success'],
      ['pending', 'neutral'],
      ['constructor', 'neutral'],
    ])('in a table of its own, %s → %s, whatever the shared table says', (status, tone) => {
      expect(statusTone(status, STAY_TONES)).toBe(tone);
    });
  });

  describe('StatusChip', () => {
    it.each([
      { label: 'a shared status', status: 'cancelled', text: 'Annulé', tones: undefined, chip: 'status-chip-error' },
      { label: 'a status of its own table', status: 'cancelled', text: 'Annulée', tones: STAY_TONES, chip: 'status-chip-neutral' },
      { label: 'a status no table holds', status: 'requested', text: 'Demandé', tones: undefined, chip: 'status-chip-neutral' },
      { label: 'a status without a label', status: 'robot', text: undefined, tones: undefined, chip: null },
    ])('draws $label', async ({ status, text, tones, chip }) => {
      const fixture = TestBed.createComponent(ChipHost);
      fixture.componentInstance.chip.set({ status, label: text, tones });
      await fixture.whenStable();
      const span = (fixture.nativeElement as HTMLElement).querySelector('app-status-chip span');
      expect(span === null ? null : span.className).toBe(chip);
      expect(span?.textContent ?? undefined).toBe(text);
    });
  });

  it.each([
    { lang: 'fr', active: false, badge: { label: 'Inactif', tone: 'neutral' } },
    { lang: 'fr', active: true, badge: { label: 'Actif', tone: 'success' } },
    { lang: 'en', active: true, badge: { label: 'Active', tone: 'success' } },
    { lang: 'en', active: false, badge: { label: 'Inactive', tone: 'neutral' } },
  ])('activeBadge($active) in $lang', ({ lang, active, badge }) => {
    transloco.setActiveLang(lang);
    expect(activeBadge(active)).toEqual(badge);
  });
});
