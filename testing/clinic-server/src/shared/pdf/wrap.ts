/**
 * Line breaking for printed text: every character of the text ends up on
 * some line, none is cut off at a margin.
 */

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

/**
 * Breaks `text` into lines no wider than `width` as `measure` reports it.
 * Line feeds start a new line; words are split at blanks (no-break spaces
 * hold theirs together, as in "15 000 F"), and a word wider than a line is
 * split after its hyphens, else between characters. An empty text gives one empty line.
 */
export function wrapText(text: string, width: number, measure: (text: string) => number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split('\n')) {
    let line = '';
    for (const word of paragraph.split(' ')) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (measure(candidate) <= width) {
        line = candidate;
        continue;
      }
      if (line !== '') lines.push(line);
      line = '';
      if (measure(word) <= width) {
        line = word;
        continue;
      }
      // Too wide for a line: first after its hyphens ("petit-" / "déjeuner"),
      // then, for a piece still too wide, between characters.
      for (const piece of word.split(/(?<=-)/)) {
        if (measure(line + piece) <= width) {
          line += piece;
          continue;
        }
        if (line !== '') lines.push(line);
        line = '';
        if (measure(piece) <= width) {
          line = piece;
          continue;
        }
        for (const { segment } of graphemes.segment(piece)) {
          // A line always takes at least one character, however narrow the width.
          if (line !== '' && measure(line + segment) > width) {
            lines.push(line);
            line = '';
          }
          line += segment;
        }
      }
    }
    lines.push(line);
  }
  return lines;
}
