import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { LanguageService } from '../language/language.service';
import { MoneyPipe } from './money.pipe';

describe('MoneyPipe', () => {
  it.each([
    { lang: 'fr', text: '1\u202F500\u00A0F CFA' },
    { lang: 'en', text: '1,500\u00A0F CFA' },
  ])('formats in the interface language ($lang)', ({ lang, text }) => {
    TestBed.configureTestingModule({
      providers: [MoneyPipe, { provide: LanguageService, useValue: { current: () => lang } }],
    });
    expect(TestBed.inject(MoneyPipe).transform('1500.00', 'XOF')).toBe(text);
  });
});
