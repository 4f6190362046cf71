import { describe, expect, it } from 'vitest';

import type { Dictionary } from './dictionary';
import en from './en';
import fr from './fr';

const PLACEHOLDER = /\{\{[^{}]*\}\}/g;

/** Every name a placeholder may carry; a name outside this list is a typo. */
const PLACEHOLDER_NAMES = new Set([
  'amount', 'code', 'count', 'department', 'end', 'from', 'invoice', 'length', 'max', 'name', 'number',
  'occupied', 'pack', 'packUnit', 'packs', 'patient', 'queue', 'rate', 'speed', 'start', 'status',
  'stock', 'test', 'ticket', 'to', 'total', 'unit', 'units', 'version',
]);

function placeholders(text: string): string[] {
  return (text.match(PLACEHOLDER) ?? []).sort();
}

/** Walks both dictionaries side by side and returns every fault found, one line each. */
function compare(french: Dictionary, english: Dictionary, path: string[] = []): string[] {
  const faults: string[] = [];
  const at = path.join('.') || '(root)';
  const frNames = Object.keys(french);
  const enNames = Object.keys(english);
  if (frNames.join('|') !== enNames.join('|')) {
    faults.push(`${at}: names differ or are out of order: fr [${frNames}] / en [${enNames}]`);
  }
  for (const name of frNames.filter((n) => Object.hasOwn(english, n))) {
    const key = [...path, name];
    const dotted = key.join('.');
    const frValue = french[name];
    const enValue = english[name];
    if (typeof frValue !== typeof enValue) {
      faults.push(`${dotted}: a text in one language, a group in the other`);
      continue;
    }
    if (typeof frValue !== 'string' || typeof enValue !== 'string') {
      if (typeof frValue !== 'object' || typeof enValue !== 'object' || key.length >= 4) {
        faults.push(`${dotted}: not a text where a key of at most four names must end`);
      } else {
        faults.push(...compare(frValue, enValue, key));
      }
      continue;
    }
    if (key.length < 2) faults.push(`${dotted}: a text directly at the top level`);
    for (const [lang, text] of [['fr', frValue], ['en', enValue]] as const) {
      if (!text.trim()) faults.push(`${dotted} (${lang}): empty text`);
      if (/[\r\n]/.test(text)) faults.push(`${dotted} (${lang}): line break`);
      if (/[{}]/.test(text.replace(PLACEHOLDER, ''))) faults.push(`${dotted} (${lang}): stray brace`);
      if (/<\/?[a-z!][^>]*>|&[a-z#][a-z0-9]*;/i.test(text)) faults.push(`${dotted} (${lang}): markup`);
      for (const ph of placeholders(text)) {
        if (!PLACEHOLDER_NAMES.has(ph.slice(2, -2).trim())) faults.push(`${dotted} (${lang}): unknown placeholder ${ph}`);
      }
    }
    if (/(^|[^ ])[:?]/.test(frValue)) faults.push(`${dotted} (fr): no plain space before ":" or "?"`);
    if (/\s[:?]/.test(enValue)) faults.push(`${dotted} (en): space before ":" or "?"`);
    if (placeholders(frValue).join() !== placeholders(enValue).join()) {
      faults.push(`${dotted}: placeholders fr ${placeholders(frValue)} / en ${placeholders(enValue)}`);
    }
  }
  return faults;
}

describe('French and English dictionaries', () => {
  it('hold the same sections, keys and placeholders, in the same order, with plain non-empty texts', () => {
    expect(Object.keys(fr).length).toBeGreaterThan(0);
    expect(compare(fr, en)).toEqual([]);
  });
});
