import { HttpClient, provideHttpClient, withInterceptors } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { en } from '../../i18n/en';
import { environment } from '../environment';
import { ApiError, toApiError } from './api-error';
import { byteErrorInterceptor } from './byte-error.interceptor';

const REPORT = `${environment.apiBaseUrl}/reports/activity/`;
const CONTEXT = 'Unable to generate the report. Please try again shortly.';

// The server's refusal as it sends it: UTF-8, accents included.
const REFUSAL = { code: 'period_reversed', message: 'La date de début ne peut pas suivre la date de fin.', field: 'date_from' };

/** The text's UTF-8 bytes in an ArrayBuffer of the page's own (the encoder's may come from another realm). */
function utf8(text: string): ArrayBuffer {
  const encoded = new TextEncoder().encode(text);
  const buffer = new ArrayBuffer(encoded.length);
  new Uint8Array(buffer).set(encoded);
  return buffer;
}

describe('error bodies of byte requests', () => {
  let http: HttpClient;
  let backend: HttpTestingController;

  beforeEach(() => {
    TestBed.configureTestingModule({
      providers: [
        provideHttpClient(withInterceptors([byteErrorInterceptor])),
        provideHttpClientTesting(),
        provideTransloco({ config: { availableLangs: ['en'], defaultLang: 'en' } }),
      ],
    });
    TestBed.inject(TranslocoService).setTranslation(en, 'en');
    http = TestBed.inject(HttpClient);
    backend = TestBed.inject(HttpTestingController);
  });
  afterEach(() => backend.verify());

  /** The ApiError a page makes of the request's failure. */
  function shownFor(request: Promise<unknown>): Promise<ApiError | undefined> {
    return request.then(
      () => undefined,
      (failed: unknown) => toApiError(failed, CONTEXT),
    );
  }

  it.each([
    { label: 'JSON in a Blob', responseType: 'blob', status: 400, body: JSON.stringify(REFUSAL), shown: REFUSAL },
    { label: 'JSON in an ArrayBuffer', responseType: 'arraybuffer', status: 400, body: JSON.stringify(REFUSAL), shown: REFUSAL },
    {
      label: "a proxy's HTML page",
      responseType: 'blob',
      status: 502,
      body: '<html><body>Bad gateway</body></html>',
      shown: {
        code: 502,
        field: null,
        message: `${CONTEXT} Internal server error: try again later or contact the administrator (error 502).`,
      },
    },
    {
      label: 'an empty body',
      responseType: 'blob',
      status: 400,
      body: '',
      shown: { code: 400, field: null, message: `${CONTEXT} Unexpected error (error 400).` },
    },
    {
      label: 'an empty ArrayBuffer',
      responseType: 'arraybuffer',
      status: 403,
      body: '',
      shown: { code: 403, field: null, message: `${CONTEXT} You do not have permission for this action (error 403).` },
    },
    {
      label: 'JSON without a message',
      responseType: 'blob',
      status: 404,
      body: '{"detail":"Not found."}',
      shown: {
        code: 404,
        field: null,
        message: `${CONTEXT} This service is not available on the server: contact the administrator (error 404).`,
      },
    },
    {
      label: 'JSON that is no object',
      responseType: 'arraybuffer',
      status: 400,
      body: '["La date de début ne peut pas suivre la date de fin."]',
      shown: { code: 400, field: null, message: `${CONTEXT} Unexpected error (error 400).` },
    },
  ] as const)('$label, answered $status → the ApiError a JSON request would give', async ({ responseType, status, body, shown }) => {
    const request = firstValueFrom<unknown>(
      responseType === 'blob' ? http.get(REPORT, { responseType: 'blob' }) : http.get(REPORT, { responseType: 'arraybuffer' }),
    );
    const bytes = responseType === 'blob' ? new Blob([body], { type: 'application/json' }) : utf8(body);
    backend.expectOne(REPORT).flush(bytes, { status, statusText: 'Refused' });

    expect(await shownFor(request)).toEqual(shown);
  });

  it('leaves a request that got no answer as it failed', async () => {
    const request = firstValueFrom(http.get(REPORT, { responseType: 'blob' }));
    backend.expectOne(REPORT).error(new ProgressEvent('error'));

    expect(await shownFor(request)).toEqual({ code: 0, field: null, message: `${CONTEXT} Server unreachable: check your internet connection and try again.` });
  });
});
