import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { Prescription, PrescriptionBody, PrescriptionStatusChange } from './prescription';

export const PRESCRIPTIONS_URL = `${environment.apiBaseUrl}/prescriptions/`;

export function prescriptionUrl(id: number): string {
  return `${PRESCRIPTIONS_URL}${id}/`;
}

/** The changes and the document of the prescription resource; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class PrescriptionService {
  private readonly http = inject(HttpClient);

  create(body: PrescriptionBody): Observable<Prescription> {
    return this.http.post<Prescription>(PRESCRIPTIONS_URL, body);
  }

  update(id: number, body: PrescriptionBody): Observable<unknown> {
    return this.http.put(prescriptionUrl(id), body);
  }

  setStatus(id: number, status: PrescriptionStatusChange): Observable<unknown> {
    return this.http.patch(prescriptionUrl(id), { status });
  }

  downloadPdf(id: number): Observable<Blob> {
    return this.http.get(`${prescriptionUrl(id)}pdf/`, { responseType: 'blob' });
  }
}
