import { Injector, Signal, WritableSignal, computed, inject, signal, untracked } from '@angular/core';
import { FieldTree, SchemaOrSchemaFn, form } from '@angular/forms/signals';

/**
 * A record's long list of lines, each line's model in a signal of its own
 * and its form built only when first asked for. One form over sixty lines
 * builds the field state of every line as soon as the record opens, drawn
 * or not; here a line costs its fields only once it is drawn, or when a
 * submission checks it. The values stay whole for what reads them all (the
 * totals, the request), whatever has been drawn.
 */
export interface FormList<T> {
  /** One signal per line, the same for as long as the line lives: what a template tracks. */
  readonly items: Signal<readonly WritableSignal<T>[]>;
  /** Every line's model, in order. */
  readonly values: Signal<T[]>;
  /** The line's form, built the first time it is asked for. */
  formOf(item: WritableSignal<T>): FieldTree<T>;
  /**
   * Every line's form, those never drawn built now: what a submission checks.
   * Read where changes are followed, a line added or removed is one.
   */
  forms(): FieldTree<T>[];
  /** New lines altogether (a record read again): the old lines' forms go with them. */
  reset(values: readonly T[]): void;
  /**
   * The lines changed where they stand: a line whose value changed takes the
   * new one and keeps its form, lines beyond the end are appended.
   */
  change(next: (values: T[]) => readonly T[]): void;
  /** Removes the line at `index`; the lines after it keep their forms. */
  remove(index: number): void;
}

/**
 * Create it while the component is built: the lines' forms belong to the
 * component and go with it.
 */
export function formList<T>(initial: readonly T[], schema: SchemaOrSchemaFn<T>): FormList<T> {
  const injector = inject(Injector);
  const built = new Map<WritableSignal<T>, FieldTree<T>>();
  const items = signal<readonly WritableSignal<T>[]>(initial.map((value) => signal(value)));

  function letGo(item: WritableSignal<T>): void {
    built.delete(item);
  }

  function formOf(item: WritableSignal<T>): FieldTree<T> {
    let lineForm = built.get(item);
    if (!lineForm) {
      // Built outside whatever reads it (a template): the form's own reads are no dependency of that reader.
      lineForm = untracked(() => form(item, schema, { injector }));
      built.set(item, lineForm);
    }
    return lineForm;
  }

  return {
    items,
    values: computed(() => items().map((item) => item())),
    formOf,
    forms: () => items().map(formOf),
    reset: (values) => {
      untracked(items).forEach(letGo);
      items.set(values.map((value) => signal(value)));
    },
    change: (next) => {
      const current = untracked(items);
      const values = next(current.map((item) => untracked(item)));
      const kept = current.slice(0, values.length);
      current.slice(values.length).forEach(letGo);
      kept.forEach((item, index) => {
        if (untracked(item) !== values[index]) {
          item.set(values[index]!);
        }
      });
      const added = values.slice(kept.length).map((value) => signal(value));
      if (added.length > 0 || kept.length < current.length) {
        items.set([...kept, ...added]);
      }
    },
    remove: (index) => {
      const current = untracked(items);
      if (index < 0 || index >= current.length) {
        return;
      }
      letGo(current[index]!);
      items.set(current.filter((_, at) => at !== index));
    },
  };
}
