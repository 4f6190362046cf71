import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { MedicalRecordBody } from './medical-record';

export const MEDICAL_RECORDS_URL = `${environment.apiBaseUrl}/medical-records/`;

export function medicalRecordUrl(id: number): string {
  return `${MEDICAL_RECORDS_URL}${id}/`;
}

/** The server opens and keeps the records; the client only edits their texts. */
@Injectable({ providedIn: 'root' })
export class MedicalRecordService {
  private readonly http = inject(HttpClient);

  update(id: number, body: MedicalRecordBody): Observable<unknown> {
    return this.http.put(medicalRecordUrl(id), body);
  }
}
