import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';

import { CellText, LONG_WORD, textRuns } from './cell-text';

const LONG = 'Amoxicillineacideclavulaniquesuspensionbuvable';

describe('textRuns', () => {
  it.each([
    { label: 'ordinary words', text: 'Artéméther/Luméfantrine 20/120 mg', runs: [{ text: 'Artéméther/Luméfantrine 20/120 mg', long: false }] },
    { label: 'nothing', text: '', runs: [{ text: '', long: false }] },
    { label: 'a word one short of long', text: 'x'.repeat(LONG_WORD - 1), runs: [{ text: 'x'.repeat(LONG_WORD - 1), long: false }] },
    { label: 'a long word alone', text: 'x'.repeat(LONG_WORD), runs: [{ text: 'x'.repeat(LONG_WORD), long: true }] },
    {
      label: 'a long word among others',
      text: `Sirop ${LONG} 125 mg`,
      runs: [
        { text: 'Sirop ', long: false },
        { text: LONG, long: true },
        { text: ' 125 mg', long: false },
      ],
    },
    {
      label: 'two long words',
      text: `${LONG} ${LONG}`,
      runs: [
        { text: LONG, long: true },
        { text: ' ', long: false },
        { text: LONG, long: true },
      ],
    },
  ])('cuts $label', ({ text, runs }) => {
    expect(textRuns(text)).toEqual(runs);
  });
});

describe('CellText', () => {
  it.each([
    { text: `Sirop ${LONG} 125 mg`, shown: `Sirop ${LONG} 125 mg`, breakable: [LONG] },
    { text: 42, shown: '42', breakable: [] },
    { text: null, shown: '', breakable: [] },
  ])('shows $text as it is, only its long words free to break', async ({ text, shown, breakable }) => {
    const fixture = TestBed.createComponent(CellText);
    fixture.componentRef.setInput('text', text);
    await fixture.whenStable();
    const element = fixture.nativeElement as HTMLElement;
    expect(element.textContent).toBe(shown);
    expect([...element.querySelectorAll('.long-word')].map((span) => span.textContent)).toEqual(breakable);
  });
});
