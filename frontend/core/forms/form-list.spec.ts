import { TestBed } from '@angular/core/testing';
import { required } from '@angular/forms/signals';
import { describe, expect, it } from 'vitest';

import { FormList, formList } from './form-list';

interface Line {
  description: string;
  quantity: number;
}

const line = (description: string, quantity = 1): Line => ({ description, quantity });

function lines(...descriptions: string[]): FormList<Line> {
  return TestBed.runInInjectionContext(() =>
    formList(
      descriptions.map((description) => line(description)),
      (path) => required(path.description),
    ),
  );
}

/** The line's description as its form holds it, and whether it was touched. */
function shown(list: FormList<Line>): [string, boolean][] {
  return list.items().map((item) => {
    const state = list.formOf(item)();
    return [state.value().description, state.touched()];
  });
}

describe('formList', () => {
  it('reads every line, drawn or not, and follows a value typed into a line form', () => {
    const list = lines('Consultation', 'Radio', 'Pansement');
    list.formOf(list.items()[0]!).description().value.set('Consultation revue');
    expect(list.values().map((value) => value.description)).toEqual(['Consultation revue', 'Radio', 'Pansement']);
  });

  it('keeps each line its form and state through changes elsewhere, additions and removals', () => {
    const list = lines('Consultation', 'Radio', 'Pansement');
    const [first, second, third] = list.items();
    list.formOf(third!).description().markAsTouched();

    list.change((values) => values.map((value, index) => (index === 1 ? line('Radio du thorax', 2) : value)).concat(line('')));
    expect(list.items().slice(0, 3)).toEqual([first, second, third]);
    expect(shown(list)).toEqual([
      ['Consultation', false],
      ['Radio du thorax', false],
      ['Pansement', true],
      ['', false],
    ]);

    // The line after the removed one keeps its own touched field.
    list.remove(1);
    expect(shown(list)).toEqual([
      ['Consultation', false],
      ['Pansement', true],
      ['', false],
    ]);
    list.change((values) => values.slice(0, 2));
    expect(list.values().map((value) => value.description)).toEqual(['Consultation', 'Pansement']);
  });

  it('builds the forms of lines never drawn for a submission, each checked by the rules', () => {
    const list = lines('Consultation', '', 'Pansement');
    expect(list.forms().map((lineForm) => lineForm().invalid())).toEqual([false, true, false]);
  });

  it('gives new lines new forms on a reset', () => {
    const list = lines('Consultation');
    const before = list.formOf(list.items()[0]!);
    before().markAsTouched();
    list.reset([line('Consultation'), line('Radio')]);
    expect(list.formOf(list.items()[0]!)).not.toBe(before);
    expect(shown(list)).toEqual([
      ['Consultation', false],
      ['Radio', false],
    ]);
  });
});
