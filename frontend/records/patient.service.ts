import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { EmergencyAccessAnswer, EmergencyAccessRequest, Patient, PatientBody } from './patient';

/** Where the patient resource lives; reads go through `apiResource` with these addresses. */
export const PATIENTS_URL = `${environment.apiBaseUrl}/patients/`;

export function patientUrl(id: number): string {
  return `${PATIENTS_URL}${id}/`;
}

/**
 * The changes and documents of the patient resource. Each call returns the
 * pending request; the caller handles its failure.
 */
@Injectable({ providedIn: 'root' })
export class PatientService {
  private readonly http = inject(HttpClient);

  create(body: PatientBody): Observable<Patient> {
    return this.http.post<Patient>(PATIENTS_URL, body);
  }

  update(id: number, body: PatientBody): Observable<Patient> {
    return this.http.put<Patient>(patientUrl(id), body);
  }

  /** The patient stays in the lists, inactive, with the history. */
  deactivate(id: number): Observable<unknown> {
    return this.http.delete(patientUrl(id));
  }

  reactivate(id: number): Observable<unknown> {
    return this.http.post(`${patientUrl(id)}reactivate/`, {});
  }

  /** The account statement: the patient's invoices and payments, as PDF bytes. */
  downloadStatementPdf(id: number): Observable<Blob> {
    return this.http.get(`${patientUrl(id)}statement-pdf/`, { responseType: 'blob' });
  }

  /** Every patient the user may see, whatever the list on screen filters. */
  exportCsv(): Observable<Blob> {
    return this.http.get(`${PATIENTS_URL}export/`, { responseType: 'blob' });
  }

  /** Opens one more patient's record to the signed-in doctor for 24 hours. */
  requestEmergencyAccess(request: EmergencyAccessRequest): Observable<EmergencyAccessAnswer> {
    return this.http.post<EmergencyAccessAnswer>(`${PATIENTS_URL}emergency-access/`, request);
  }
}
