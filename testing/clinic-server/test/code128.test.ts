import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { code128Bars, code128Checksum, code128Values, symbolPattern } from '../src/shared/pdf/code128.ts';

describe('Code 128', () => {
  // Symbol values after the start symbol, then the check symbol; each read back by a
  // scanner library's Code 128 reader, which verifies the check symbol itself.
  const cases: { text: string; values: number[]; check: number }[] = [
    // "-00001": the odd run of five digits starts in B, the last four are packed.
    { text: 'PAT-2025-00001', values: [104, 48, 33, 52, 13, 18, 16, 18, 21, 13, 16, 99, 0, 1], check: 19 },
    { text: 'PAT-2026-00038', values: [104, 48, 33, 52, 13, 18, 16, 18, 22, 13, 16, 99, 0, 38], check: 96 },
    { text: '1234', values: [105, 12, 34], check: 82 },
    { text: '12345', values: [104, 17, 99, 23, 45], check: 53 },
    // Six digits inside the text are packed, then back to B for the letter.
    { text: 'A1234567B', values: [104, 33, 17, 99, 23, 45, 67, 100, 34], check: 99 },
    { text: 'PJJ123C', values: [104, 48, 42, 42, 17, 18, 19, 35], check: 55 },
    { text: '0', values: [104, 16], check: 17 },
  ];
  for (const { text, values, check } of cases) {
    it(`encodes ${text} with check symbol ${check}`, () => {
      assert.deepEqual(code128Values(text), values);
      assert.equal(code128Checksum(values), check);
    });
  }

  it('draws start, data, check symbol and stop: 11 modules a symbol, 13 for the stop, bar first and last', () => {
    const widths = code128Bars('PAT-2025-00001');
    assert.equal(widths.length % 2, 1);
    assert.equal(widths.reduce((sum, width) => sum + width, 0), 11 * 15 + 13);
    // The check symbol 19 sits just before the stop.
    assert.deepEqual(widths.slice(-13, -7), [...symbolPattern(19)].map(Number));
    assert.deepEqual(widths.slice(-7), [2, 3, 3, 1, 1, 1, 2]);
  });

  it('holds a well-formed pattern for every symbol: 11 modules, an even number of them in bars', () => {
    for (let value = 0; value <= 105; value++) {
      const widths = [...symbolPattern(value)].map(Number);
      assert.equal(widths.reduce((sum, width) => sum + width, 0), 11, `symbol ${value}`);
      assert.equal((widths[0]! + widths[2]! + widths[4]!) % 2, 0, `symbol ${value}`);
    }
    assert.equal(new Set(Array.from({ length: 106 }, (_, value) => symbolPattern(value))).size, 106, 'no two symbols alike');
  });

  for (const text of ['', 'Kéïta', 'tab\there']) {
    it(`refuses ${JSON.stringify(text)}`, () => assert.throws(() => code128Values(text), RangeError));
  }
});
