import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../core/environment';
import { LaboratoryService } from './laboratory.service';

const API = environment.apiBaseUrl;

describe('LaboratoryService', () => {
  let service: LaboratoryService;
  let http: HttpTestingController;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    service = TestBed.inject(LaboratoryService);
    http = TestBed.inject(HttpTestingController);
  });

  afterEach(() => http.verify());

  const testBody = { code: 'GLY', name: 'Glycémie', price: 2500, unit: 'g/L', reference_min: 0.7, reference_max: null };
  const pdf = new File(['%PDF-1.4'], 'bilan.pdf', { type: 'application/pdf' });

  it.each<{ label: string; call: (s: LaboratoryService) => Observable<unknown>; method: string; url: string; body: unknown }>([
    { label: 'create a test', call: (s) => s.createTest(testBody), method: 'POST', url: `${API}/laboratory/tests/`, body: testBody },
    { label: 'edit a test', call: (s) => s.updateTest(4, testBody), method: 'PATCH', url: `${API}/laboratory/tests/4/`, body: testBody },
    { label: 'archive a test', call: (s) => s.setTestArchived({ id: 4 }, true), method: 'POST', url: `${API}/laboratory/tests/4/archive/`, body: {} },
    { label: 'restore a test', call: (s) => s.setTestArchived({ id: 4 }, false), method: 'POST', url: `${API}/laboratory/tests/4/restore/`, body: {} },
    {
      label: 'create an order',
      call: (s) => s.createOrder({ patient: 3, consultation: null, tests: [1, 2], clinical_note: '' }),
      method: 'POST',
      url: `${API}/laboratory/orders/`,
      body: { patient: 3, consultation: null, tests: [1, 2], clinical_note: '' },
    },
    { label: 'take a step', call: (s) => s.transition(12, 'collect'), method: 'POST', url: `${API}/laboratory/orders/12/collect/`, body: {} },
    {
      label: 'record results',
      call: (s) => s.recordResults(12, [{ item: 5, value: '4.2', comment: '' }]),
      method: 'POST',
      url: `${API}/laboratory/orders/12/results/`,
      body: { results: [{ item: 5, value: '4.2', comment: '' }] },
    },
    {
      label: 'correct a result',
      call: (s) => s.correctResult(12, 5, { value: ' 4.3', comment: '', reason: 'erreur de saisie' }),
      method: 'POST',
      url: `${API}/laboratory/orders/12/items/5/correct/`,
      body: { value: ' 4.3', comment: '', reason: 'erreur de saisie' },
    },
  ])('$label', ({ call, method, url, body }) => {
    call(service).subscribe();
    const request = http.expectOne(url);
    expect(request.request.method).toBe(method);
    // An empty object, not an empty body: the server reads JSON.
    expect(request.request.body).toEqual(body);
    request.flush({});
  });

  it('sends an attachment as one part named "file", leaving its content type to the browser', () => {
    service.attachFile(12, 5, pdf).subscribe();
    const request = http.expectOne(`${API}/laboratory/orders/12/items/5/attachment/`);
    expect(request.request.method).toBe('POST');
    const body = request.request.body as FormData;
    expect(body).toBeInstanceOf(FormData);
    expect([...body.keys()]).toEqual(['file']);
    expect((body.get('file') as File).name).toBe('bilan.pdf');
    expect(request.request.headers.has('Content-Type')).toBe(false);
    request.flush({});
  });

  it.each([
    { label: 'the report', call: (s: LaboratoryService) => s.downloadPdf(12), url: `${API}/laboratory/orders/12/pdf/` },
    { label: 'an attachment', call: (s: LaboratoryService) => s.downloadAttachment(12, 5), url: `${API}/laboratory/orders/12/items/5/attachment/` },
  ])('reads $label as raw bytes', ({ call, url }) => {
    call(service).subscribe();
    const request = http.expectOne(url);
    expect(request.request.method).toBe('GET');
    expect(request.request.responseType).toBe('blob');
    request.flush(new Blob(['%PDF']));
  });
});
