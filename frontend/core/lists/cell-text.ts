import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';

/**
 * A word of this many characters or more is no word of a name or a label:
 * it is text typed without spaces, a code or an address.
 */
export const LONG_WORD = 25;

/** A stretch of a cell's text: a long word alone, or what lies between long words. */
export interface TextRun {
  readonly text: string;
  readonly long: boolean;
}

const LONG_RUN = new RegExp(`\\S{${LONG_WORD},}`, 'g');

/** The text cut into runs, each word of `LONG_WORD` characters or more a run of its own. */
export function textRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  let from = 0;
  for (const word of text.matchAll(LONG_RUN)) {
    if (word.index > from) {
      runs.push({ text: text.slice(from, word.index), long: false });
    }
    runs.push({ text: word[0], long: true });
    from = word.index + word[0].length;
  }
  if (from < text.length || runs.length === 0) {
    runs.push({ text: text.slice(from), long: false });
  }
  return runs;
}

/**
 * A table cell's text: `<app-cell-text [text]="testNames(order)" />`. A long
 * word may break anywhere, where it would otherwise widen its column until
 * the others leave the window; ordinary words stay whole, so that the
 * columns share the width as they do without it.
 */
@Component({
  selector: 'app-cell-text',
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .long-word {
      overflow-wrap: anywhere;
    }
  `,
  template: `@for (run of runs(); track $index) {@if (run.long) {<span class="long-word">{{ run.text }}</span>} @else {<ng-container>{{ run.text }}</ng-container>}}`,
})
export class CellText {
  /** The value shown, as text: none shows nothing. */
  readonly text = input<unknown>();

  protected readonly runs = computed(() => textRuns(String(this.text() ?? '')));
}
