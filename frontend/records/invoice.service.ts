import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { Invoice, InvoiceBody } from './invoice';

/** Where the invoice resource lives; the list and the dialog read through `apiResource`. */
export const INVOICES_URL = `${environment.apiBaseUrl}/billing/`;

export function invoiceUrl(id: number | string): string {
  return `${INVOICES_URL}${id}/`;
}

/**
 * The changes and documents of the invoice resource. Each call returns the
 * pending request; the caller handles its failure.
 */
@Injectable({ providedIn: 'root' })
export class InvoiceService {
  private readonly http = inject(HttpClient);

  create(body: InvoiceBody): Observable<Invoice> {
    return this.http.post<Invoice>(INVOICES_URL, body);
  }

  update(id: number | string, body: InvoiceBody): Observable<unknown> {
    return this.http.put(invoiceUrl(id), body);
  }

  /** The server takes the medication lines out of stock, or refuses when stock is short. */
  issue(id: number | string): Observable<unknown> {
    return this.http.post(`${invoiceUrl(id)}issue/`, {});
  }

  /** The server puts back into stock what the issue took. */
  cancel(id: number | string): Observable<unknown> {
    return this.http.post(`${invoiceUrl(id)}cancel/`, {});
  }

  downloadPdf(id: number | string): Observable<Blob> {
    return this.http.get(`${invoiceUrl(id)}pdf/`, { responseType: 'blob' });
  }

  /** Every invoice the user may see, whatever the list on screen filters. */
  exportCsv(): Observable<Blob> {
    return this.http.get(`${INVOICES_URL}export/`, { responseType: 'blob' });
  }
}
