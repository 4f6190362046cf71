import { Pipe, PipeTransform, inject } from '@angular/core';

import { LanguageService } from '../language/language.service';
import { numberText } from './number-text';

/**
 * `{{ item.quantity | numberText }}`: a record's number as its number field
 * would show it, in the interface's language with the digits the server
 * sent (1.5 reads 1,5 in French). The language is read once: a change of
 * language reloads the client, so the pipe can stay pure.
 */
@Pipe({ name: 'numberText' })
export class NumberTextPipe implements PipeTransform {
  private readonly language = inject(LanguageService).current();

  transform(value: number | string | null | undefined): string {
    return numberText(value, this.language);
  }
}
