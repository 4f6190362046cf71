import { HttpErrorResponse } from '@angular/common/http';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { beforeEach, describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { fr } from '../../i18n/fr';
import { toApiError } from './api-error';

function httpError(status: number, error: unknown = null): HttpErrorResponse {
  return new HttpErrorResponse({ status, error, url: 'http://127.0.0.1:8000/api/v1/settings/' });
}

describe('toApiError', () => {
  let transloco: TranslocoService;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [provideTransloco({ config: { availableLangs: ['fr', 'en'], defaultLang: 'en' } })],
    });
    transloco = TestBed.inject(TranslocoService);
    transloco.setTranslation(fr, 'fr');
    transloco.setTranslation(en, 'en');
    transloco.setActiveLang('en');
  });

  describe('a failure described by its status', () => {
    const context = 'Unable to save the settings.';

    it.each([
      { status: 0, text: 'Server unreachable: check your internet connection and try again.' },
      { status: 401, text: 'Your session has expired: sign in again and retry (error 401).' },
      { status: 403, text: 'You do not have permission for this action (error 403).' },
      { status: 404, text: 'This service is not available on the server: contact the administrator (error 404).' },
      { status: 408, text: 'The server took too long to respond: try again in a moment (error 408).' },
      // A time-out before it is a server error.
      { status: 504, text: 'The server took too long to respond: try again in a moment (error 504).' },
      { status: 413, text: 'The data sent is too large (error 413).' },
      { status: 429, text: 'Too many requests: wait a moment before retrying (error 429).' },
      { status: 500, text: 'Internal server error: try again later or contact the administrator (error 500).' },
      { status: 503, text: 'Internal server error: try again later or contact the administrator (error 503).' },
      { status: 599, text: 'Internal server error: try again later or contact the administrator (error 599).' },
      { status: 400, text: 'Unexpected error (error 400).' },
      { status: 409, text: 'Unexpected error (error 409).' },
      { status: 302, text: 'Unexpected error (error 302).' },
    ])('$status → the context sentence, a space and its status text', ({ status, text }) => {
      expect(toApiError(httpError(status), context)).toEqual({ code: status, field: null, message: `${context} ${text}` });
    });

    it('speaks the active language', () => {
      transloco.setActiveLang('fr');
      expect(toApiError(httpError(0), "Impossible d'enregistrer les paramètres.").message).toBe(
        "Impossible d'enregistrer les paramètres. Serveur injoignable : vérifiez votre connexion internet puis réessayez.",
      );
    });

    it.each([
      { label: 'the bytes of a failed document', body: new Blob(['{"message":"x"}']) },
      { label: 'an HTML error page', body: '<html>Bad gateway</html>' },
      { label: 'an object without a text message', body: { detail: 'Not found.', message: 42 } },
      { label: 'a list of errors', body: [{ message: 'x' }] },
    ])('ignores $label as a body', ({ body }) => {
      expect(toApiError(httpError(404, body), 'Failed.').message).toBe(
        'Failed. This service is not available on the server: contact the administrator (error 404).',
      );
    });
  });

  it('takes a server body with a text message unchanged, extra members included', () => {
    const body = { code: 'email_taken', message: 'This e-mail is already used.', field: 'email', portal: true };

    expect(toApiError(httpError(400, body), 'Unable to save.')).toBe(body);
  });

  it.each([
    { label: 'an Error', error: new Error('boom') },
    { label: 'a text', error: 'boom' },
    { label: 'nothing', error: undefined },
  ])('turns $label, not an HTTP answer, into code 0 and the context alone', ({ error }) => {
    expect(toApiError(error, 'Unable to sign in.')).toEqual({ code: 0, message: 'Unable to sign in.', field: null });
  });
});
