import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { CorrectionBody, LabOrder, LabOrderBody, LabStep, LabTest, LabTestBody, ResultEntry } from './laboratory';

export const LAB_TESTS_URL = `${environment.apiBaseUrl}/laboratory/tests/`;
export const LAB_ORDERS_URL = `${environment.apiBaseUrl}/laboratory/orders/`;

/** How many active tests the order form offers: the whole catalogue in practice. */
export const ORDERABLE_TESTS_SIZE = 200;

export function labOrderUrl(id: number): string {
  return `${LAB_ORDERS_URL}${id}/`;
}

/** The laboratory's changes and documents; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class LaboratoryService {
  private readonly http = inject(HttpClient);

  readonly testsUrl = LAB_TESTS_URL;
  readonly ordersUrl = LAB_ORDERS_URL;

  createTest(body: LabTestBody): Observable<unknown> {
    return this.http.post(LAB_TESTS_URL, body);
  }

  updateTest(id: number, body: LabTestBody): Observable<unknown> {
    return this.http.patch(`${LAB_TESTS_URL}${id}/`, body);
  }

  /** Archives an active test, restores an archived one. */
  setTestArchived(test: Pick<LabTest, 'id'>, archive: boolean): Observable<unknown> {
    return this.http.post(`${LAB_TESTS_URL}${test.id}/${archive ? 'archive' : 'restore'}/`, {});
  }

  createOrder(body: LabOrderBody): Observable<LabOrder> {
    return this.http.post<LabOrder>(LAB_ORDERS_URL, body);
  }

  transition(id: number, action: LabStep): Observable<LabOrder> {
    return this.http.post<LabOrder>(`${labOrderUrl(id)}${action}/`, {});
  }

  recordResults(id: number, results: ResultEntry[]): Observable<LabOrder> {
    return this.http.post<LabOrder>(`${labOrderUrl(id)}results/`, { results });
  }

  /** The browser writes the part's content type and boundary itself. */
  attachFile(id: number, item: number, file: File): Observable<LabOrder> {
    const body = new FormData();
    body.append('file', file);
    return this.http.post<LabOrder>(this.attachmentUrl(id, item), body);
  }

  downloadAttachment(id: number, item: number): Observable<Blob> {
    return this.http.get(this.attachmentUrl(id, item), { responseType: 'blob' });
  }

  correctResult(id: number, item: number, body: CorrectionBody): Observable<LabOrder> {
    return this.http.post<LabOrder>(`${labOrderUrl(id)}items/${item}/correct/`, body);
  }

  downloadPdf(id: number): Observable<Blob> {
    return this.http.get(`${labOrderUrl(id)}pdf/`, { responseType: 'blob' });
  }

  attachmentUrl(id: number, item: number): string {
    return `${labOrderUrl(id)}items/${item}/attachment/`;
  }
}
