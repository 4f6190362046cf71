import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Observable, firstValueFrom } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../../core/environment';
import { MedicationBody, StockBatch } from '../../records/medication';
import { MedicationService } from './medication.service';

const API = environment.apiBaseUrl;

const BODY: MedicationBody = {
  name: 'Amoxicilline 500 mg',
  barcode: '3 400 936 404 427',
  unit: 'gélule',
  unit_price: 60,
  pack_unit: 'boîte',
  units_per_pack: 12,
  pack_price: 650,
  allow_unit_sale: false,
  min_threshold: 24,
  max_threshold: null,
};

const BATCH: StockBatch = {
  medication: 3,
  batch_number: 'AMX-2291',
  expiry_date: '2028-03-31',
  received_date: '2026-05-04',
  quantity: 10,
  received_in: 'pack',
  unit_cost: 480,
  supplier: 'Laborex Sénégal',
};

describe('MedicationService', () => {
  let service: MedicationService;
  let http: HttpTestingController;

  beforeEach(() => {
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    service = TestBed.inject(MedicationService);
    http = TestBed.inject(HttpTestingController);
  });

  afterEach(() => http.verify());

  const split = { units_per_pack: 10, unit: 'comprimé', unit_price: 30, allow_unit_sale: true };

  it.each([
    { label: 'create', call: (s: MedicationService) => s.create(BODY), method: 'POST', url: `${API}/pharmacy/medications/`, body: BODY },
    { label: 'update', call: (s: MedicationService) => s.update(3, BODY), method: 'PATCH', url: `${API}/pharmacy/medications/3/`, body: BODY },
    { label: 'archive', call: (s: MedicationService) => s.archive(3), method: 'POST', url: `${API}/pharmacy/medications/3/archive/`, body: {} },
    { label: 'restore', call: (s: MedicationService) => s.restore(3), method: 'POST', url: `${API}/pharmacy/medications/3/restore/`, body: {} },
    { label: 'splitPacks', call: (s: MedicationService) => s.splitPacks(3, split), method: 'POST', url: `${API}/pharmacy/medications/3/split-packs/`, body: split },
    { label: 'receiveBatch', call: (s: MedicationService) => s.receiveBatch(BATCH), method: 'POST', url: `${API}/pharmacy/batches/`, body: BATCH },
  ])('$label sends $method to its address with its body', ({ call, method, url, body }) => {
    (call(service) as Observable<unknown>).subscribe();
    const request = http.expectOne(url);
    expect([request.request.method, request.request.body]).toEqual([method, body]);
    request.flush({});
  });

  it.each([
    { label: 'an EAN-13', code: '3400936404427' },
    { label: 'GS1 data with group separators', code: '\u001d010340093640442717280300\u001d10AMX+2291' },
    { label: 'a batch holding "&", "%", "=" and "#"', code: '01034009364044271028&A%25=B#7' },
    { label: 'blanks', code: '3 400 936 404 427' },
  ])('scan sends $label unchanged in the query parameter "code"', async ({ code }) => {
    const answer = firstValueFrom(service.scan(code));
    const request = http.expectOne((r) => r.url === `${API}/pharmacy/medications/scan/`);
    expect(request.request.method).toBe('GET');
    // Read back the way a server reads the address it receives.
    const sent = new URL(request.request.urlWithParams);
    expect([...sent.searchParams.keys()]).toEqual(['code']);
    expect(sent.searchParams.get('code')).toBe(code);
    request.flush({ gtin: '03400936404427', batch_number: '', expiry_date: null, medication: null });
    expect((await answer).gtin).toBe('03400936404427');
  });
});
