import { SchemaPath, validate } from '@angular/forms/signals';

/**
 * Refuses a text longer than `max` characters with `message`, under its field
 * like any rule. Unlike the signal forms' own `maxLength`, it puts no
 * `maxlength` on the input: the browser would cut a pasted text short
 * without a word, and the message would never show.
 */
export function refuseLongerThan(path: SchemaPath<string>, max: number, message: string): void {
  validate(path, ({ value }) => ((value() ?? '').length > max ? { kind: 'maxLength', message } : undefined));
}
