import { Injectable, InjectionToken, inject } from '@angular/core';
import { Translation, TranslocoLoader } from '@jsverse/transloco';
import { Observable, defer } from 'rxjs';

import { Lang } from './language.service';

export type DictionaryImports = Readonly<Record<Lang, () => Promise<Translation>>>;

/**
 * One dynamic import per language, so that each dictionary is a chunk of its
 * own and a French user never downloads the English texts.
 */
export const DICTIONARY_IMPORTS = new InjectionToken<DictionaryImports>('DICTIONARY_IMPORTS', {
  providedIn: 'root',
  factory: () => ({
    fr: () => import('../../i18n/fr').then((m) => m.fr),
    en: () => import('../../i18n/en').then((m) => m.en),
  }),
});

@Injectable({ providedIn: 'root' })
export class DictionaryLoader implements TranslocoLoader {
  private readonly imports = inject(DICTIONARY_IMPORTS);

  /**
   * French for any code it does not know. Deferred, so that each of the
   * runtime's retries imports again instead of replaying the first failure.
   */
  getTranslation(lang: string): Observable<Translation> {
    const load = lang === 'en' ? this.imports.en : this.imports.fr;
    return defer(load);
  }
}
