import { Pipe, PipeTransform, inject } from '@angular/core';

import { LanguageService } from '../language/language.service';
import { MoneyValue, formatMoney } from './format-money';

/**
 * `{{ invoice.total | money: currency }}`. The language is read once: a
 * change of language reloads the client, so the pipe can stay pure.
 */
@Pipe({ name: 'money' })
export class MoneyPipe implements PipeTransform {
  private readonly language = inject(LanguageService).current();

  transform(value: MoneyValue, code: string | null | undefined): string {
    return formatMoney(value, code, this.language);
  }
}
