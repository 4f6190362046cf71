/**
 * The real client with a handle on its HTTP layer, for browser tests of what
 * no page exercises yet (headers, token renewal, sign-out, error texts). It
 * boots exactly like the shipped client (same providers, routes and
 * dictionaries) and adds `window.korvelHarness` once the first screen is up.
 */
import { registerLocaleData } from '@angular/common';
import { HttpClient, HttpErrorResponse } from '@angular/common/http';
import localeFr from '@angular/common/locales/fr';
import { ApplicationConfig, Provider } from '@angular/core';
import { bootstrapApplication } from '@angular/platform-browser';
import { Router } from '@angular/router';
import { TranslocoService, Translation } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { AppRoot } from '../../../frontend/app/app-root';
import { appConfig } from '../../../frontend/app/app.config';
import { isDesktopShell } from '../../../frontend/core/desktop-shell';
import { openPdf, openPdfStream, saveFile } from '../../../frontend/core/documents/document-delivery';
import { environment } from '../../../frontend/core/environment';
import { toApiError } from '../../../frontend/core/http/api-error';
import { DICTIONARY_IMPORTS } from '../../../frontend/core/language/dictionary-loader';
import { LanguageService } from '../../../frontend/core/language/language.service';
import { AfterSignIn } from '../../../frontend/core/routing/after-sign-in';
import { AuthService } from '../../../frontend/core/session/auth.service';
import { BarcodeScanner } from '../../../frontend/widgets/barcode-scan-dialog/barcode-scanner';

import type { HarnessCall, HarnessCallOptions, KorvelHarness } from './korvel-harness';

const params = new URLSearchParams(location.search);

// `?englishWithout=auth.login.title` takes one text out of the English
// dictionary, to show the French fallback on a real page.
function withoutKey(dictionary: Translation, dottedKey: string): Translation {
  const [head, ...rest] = dottedKey.split('.');
  const copy: Translation = { ...dictionary };
  if (rest.length === 0) {
    delete copy[head];
  } else if (typeof copy[head] === 'object' && copy[head] !== null) {
    copy[head] = withoutKey(copy[head], rest.join('.'));
  }
  return copy;
}

const dictionaryOverrides: Provider[] = [];
const englishWithout = params.get('englishWithout');
if (englishWithout) {
  dictionaryOverrides.push({
    provide: DICTIONARY_IMPORTS,
    useValue: {
      fr: () => import('../../../frontend/i18n/fr').then((m) => m.fr),
      en: () => import('../../../frontend/i18n/en').then((m) => withoutKey(m.en, englishWithout)),
    },
  });
}

const config: ApplicationConfig = { providers: [...appConfig.providers, ...dictionaryOverrides] };

registerLocaleData(localeFr);

bootstrapApplication(AppRoot, config).then(
  (app) => {
    const http = app.injector.get(HttpClient);
    const transloco = app.injector.get(TranslocoService);

    const addressOf = (path: string) => (/^https?:/.test(path) ? path : `${environment.apiBaseUrl}${path}`);

    async function call(path: string, options: HarnessCallOptions = {}): Promise<HarnessCall> {
      const url = addressOf(path);
      try {
        await firstValueFrom(http.request(options.method ?? 'GET', url, { body: options.body }));
        return { ok: true, status: 200, message: null };
      } catch (error) {
        const status = error instanceof HttpErrorResponse ? error.status : -1;
        return { ok: false, status, message: toApiError(error, options.context ?? '').message };
      }
    }

    const korvelHarness: KorvelHarness = {
      call,
      parallel: (count: number, path: string, options?: HarnessCallOptions) =>
        Promise.all(Array.from({ length: count }, () => call(path, options))),
      translate: (key: string, values?: Record<string, unknown>) => transloco.translate(key, values),
      language: () => app.injector.get(LanguageService).current(),
      openInPreferredLanguage: (lang: string, address: string) =>
        app.injector.get(LanguageService).openInPreferredLanguage(lang, address),
      navigate: (address: string) => app.injector.get(Router).navigateByUrl(address),
      // What the sign-in page does once the server accepted the credentials.
      signIn: async (email: string, password: string, returnUrl?: string) => {
        const session = await firstValueFrom(app.injector.get(AuthService).login({ email, password }));
        app.injector.get(AfterSignIn).open(session.user.language, returnUrl);
      },
      signOut: () => app.injector.get(AuthService).logout(),
      isAuthenticated: () => app.injector.get(AuthService).isAuthenticated(),
      isDesktopShell,
      // Document delivery as the export and PDF buttons will use it; bytes
      // cross from the test as a list of numbers.
      saveFile: (bytes: number[], fileName: string, type = 'text/csv') =>
        saveFile(new Blob([new Uint8Array(bytes)], { type }), fileName),
      openPdf: (bytes: number[], fileName?: string) =>
        openPdf(new Blob([new Uint8Array(bytes)], { type: 'application/pdf' }), fileName),
      openPdfStream: (path: string, fileName?: string) =>
        openPdfStream(http.get(addressOf(path), { responseType: 'blob' }), fileName),
      // The scan dialog as the pages open it: the code it read, or nothing.
      scan: () => app.injector.get(BarcodeScanner).scan(),
    };
    Object.assign(window, { korvelHarness });
  },
  (error: unknown) => console.error(error),
);
