import { EnvironmentProviders, LOCALE_ID, Provider, inject, provideAppInitializer } from '@angular/core';
import { MAT_DATE_LOCALE } from '@angular/material/core';
import { MatPaginatorIntl } from '@angular/material/paginator';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { DictionaryLoader } from './dictionary-loader';
import { LanguageService, SUPPORTED_LANGS } from './language.service';
import { TranslatedPaginatorLabels } from './paginator-labels';

/**
 * Loads the active dictionary before anything renders, so the first screen is
 * translated at once. For English the runtime loads French with it, as the
 * fallback for texts the English dictionary lacks.
 */
async function loadStartDictionaries(): Promise<void> {
  const lang = inject(LanguageService).current();
  const transloco = inject(TranslocoService);
  transloco.setActiveLang(lang);
  await firstValueFrom(transloco.load(lang), { defaultValue: undefined });
  // When French fails as well, the runtime gives up quietly and would show
  // bare keys; French is the last resort of every text, so stop here instead.
  if (Object.keys(transloco.getTranslation('fr')).length === 0) {
    throw new Error('The French dictionary could not be loaded');
  }
}

/** The translation providers, in the order they must be installed: last in the application's list. */
export function provideTranslation(): (Provider | EnvironmentProviders)[] {
  const currentLanguage = () => inject(LanguageService).current();
  return [
    provideTransloco({
      config: {
        availableLangs: [...SUPPORTED_LANGS],
        // Only until the initializer sets the real one, before anything shows.
        defaultLang: 'fr',
        fallbackLang: 'fr',
        // A missing or empty text falls back to French, then to the key itself, silently.
        missingHandler: { useFallbackTranslation: true, logMissingKey: false, allowEmpty: false },
        // The language never changes within a page load: a change reloads the client.
        reRenderOnLangChange: false,
        interpolation: ['{{', '}}'],
        failedRetries: 2,
      },
      loader: DictionaryLoader,
    }),
    { provide: LOCALE_ID, useFactory: currentLanguage },
    { provide: MAT_DATE_LOCALE, useFactory: currentLanguage },
    { provide: MatPaginatorIntl, useClass: TranslatedPaginatorLabels },
    provideAppInitializer(loadStartDictionaries),
  ];
}
