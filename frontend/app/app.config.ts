import { ApplicationConfig, provideBrowserGlobalErrorListeners } from '@angular/core';
import { provideHttpClient, withInterceptors } from '@angular/common/http';
import { DateAdapter, provideNativeDateAdapter } from '@angular/material/core';
import { provideAnimationsAsync } from '@angular/platform-browser/animations/async';
import { provideRouter, withComponentInputBinding } from '@angular/router';

import { LocalDateAdapter } from '../core/dates/local-date-adapter';
import { authInterceptor } from '../core/http/auth.interceptor';
import { byteErrorInterceptor } from '../core/http/byte-error.interceptor';
import { languageInterceptor } from '../core/http/language.interceptor';
import { provideTranslation } from '../core/language/translation.providers';
import { routes } from './routes';

export const appConfig: ApplicationConfig = {
  providers: [
    provideBrowserGlobalErrorListeners(),
    provideRouter(routes, withComponentInputBinding()),
    // Language interceptor, then the bearer-token one: the outer one keeps
    // its header on requests that the token interceptor retries. Outside
    // both, a document request's error body is read once, whichever sending
    // it came from.
    provideHttpClient(withInterceptors([byteErrorInterceptor, languageInterceptor, authInterceptor])),
    provideNativeDateAdapter(),
    // The native adapter's display formats, with typed dates read in the language's order.
    { provide: DateAdapter, useClass: LocalDateAdapter },
    provideAnimationsAsync(),
    // Last: runtime and dictionary loader, locale ids, paginator labels, then
    // the initializer that holds the first screen until the dictionaries are in.
    ...provideTranslation(),
  ],
};
