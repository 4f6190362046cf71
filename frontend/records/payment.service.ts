import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { PaymentBody, PaymentFilterParams } from './payment';

/** Where the payment resource lives; the lists read through `apiResource`. */
export const PAYMENTS_URL = `${environment.apiBaseUrl}/payments/`;

/** The cash summary's address. */
export const PAYMENT_SUMMARY_URL = `${PAYMENTS_URL}summary/`;

export function paymentUrl(id: number): string {
  return `${PAYMENTS_URL}${id}/`;
}

/**
 * The changes and documents of the payment resource. Each call returns the
 * pending request; the caller handles its failure.
 */
@Injectable({ providedIn: 'root' })
export class PaymentService {
  private readonly http = inject(HttpClient);

  readonly summaryUrl = PAYMENT_SUMMARY_URL;

  create(body: PaymentBody): Observable<unknown> {
    return this.http.post(PAYMENTS_URL, body);
  }

  refund(id: number): Observable<unknown> {
    return this.http.post(`${paymentUrl(id)}refund/`, {});
  }

  downloadReceiptPdf(id: number): Observable<Blob> {
    return this.http.get(`${paymentUrl(id)}pdf/`, { responseType: 'blob' });
  }

  /** The payments the filters select, as the list shows them, without paging. */
  exportCsv(filters: PaymentFilterParams = {}): Observable<Blob> {
    return this.http.get(`${PAYMENTS_URL}export/`, { params: { ...filters }, responseType: 'blob' });
  }
}
