import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { Consultation, ConsultationBody, ConsultationStatusChange } from './consultation';

/** Where the consultation resource lives; the list, the form and the pickers read through `apiResource`. */
export const CONSULTATIONS_URL = `${environment.apiBaseUrl}/consultations/`;

export function consultationUrl(id: number): string {
  return `${CONSULTATIONS_URL}${id}/`;
}

/** How many of a patient's consultations a picker offers: the first page only. */
export const CONSULTATION_CHOICES_SIZE = 50;

/** A picker's request: the consultations of one patient, none before a patient is chosen. */
export function patientConsultationsRequest(patient: number | null): { url: string; params: Record<string, number> } | undefined {
  return patient === null ? undefined : { url: CONSULTATIONS_URL, params: { patient, page_size: CONSULTATION_CHOICES_SIZE } };
}

/** The changes of the consultation resource; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class ConsultationService {
  private readonly http = inject(HttpClient);

  create(body: ConsultationBody): Observable<Consultation> {
    return this.http.post<Consultation>(CONSULTATIONS_URL, body);
  }

  update(id: number, body: ConsultationBody): Observable<unknown> {
    return this.http.put(consultationUrl(id), body);
  }

  setStatus(id: number, status: ConsultationStatusChange): Observable<unknown> {
    return this.http.patch(consultationUrl(id), { status });
  }
}
