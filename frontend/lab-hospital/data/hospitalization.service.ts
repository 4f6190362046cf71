import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../../core/environment';
import { Admission, AdmissionBody, BedAction, StructureKind, StructureValues, VitalSign, VitalsBody } from './hospitalization';

export const HOSPITALIZATION_URL = `${environment.apiBaseUrl}/hospitalization/`;
export const ADMISSIONS_URL = `${HOSPITALIZATION_URL}admissions/`;
export const BOARD_URL = `${HOSPITALIZATION_URL}beds/board/`;

/** Set-up lists show the first entries of each kind, without paging. */
export const STRUCTURE_PAGE_SIZE = 200;

export function structureUrl(kind: StructureKind): string {
  return `${HOSPITALIZATION_URL}${kind}/`;
}

export function admissionUrl(id: number): string {
  return `${ADMISSIONS_URL}${id}/`;
}

export function vitalsUrl(id: number): string {
  return `${admissionUrl(id)}vitals/`;
}

export function notesUrl(id: number): string {
  return `${admissionUrl(id)}notes/`;
}

/**
 * Every change of the hospital side; each call returns the pending request,
 * which the page maps to its message. Ids only: a page never hands over a
 * record for the service to pick its id from.
 */
@Injectable({ providedIn: 'root' })
export class HospitalizationService {
  private readonly http = inject(HttpClient);

  readonly baseUrl = HOSPITALIZATION_URL;
  readonly admissionsUrl = ADMISSIONS_URL;
  readonly boardUrl = BOARD_URL;
  readonly structureUrl = structureUrl;

  saveStructure(kind: StructureKind, body: StructureValues, id?: number | null): Observable<unknown> {
    return id === undefined || id === null
      ? this.http.post(structureUrl(kind), body)
      : this.http.patch(`${structureUrl(kind)}${id}/`, body);
  }

  setStructureActive(kind: StructureKind, id: number, active: boolean): Observable<unknown> {
    return this.http.post(`${structureUrl(kind)}${id}/${active ? 'restore' : 'archive'}/`, {});
  }

  bedTransition(id: number, action: BedAction): Observable<unknown> {
    return this.http.post(`${structureUrl('beds')}${id}/${action}/`, {});
  }

  createAdmission(body: AdmissionBody): Observable<Admission> {
    return this.http.post<Admission>(ADMISSIONS_URL, body);
  }

  admit(id: number, bed: number): Observable<Admission> {
    return this.http.post<Admission>(`${admissionUrl(id)}admit/`, { bed });
  }

  transfer(id: number, bed: number, reason: string): Observable<Admission> {
    return this.http.post<Admission>(`${admissionUrl(id)}transfer/`, { bed, reason });
  }

  discharge(id: number, summary: string): Observable<Admission> {
    return this.http.post<Admission>(`${admissionUrl(id)}discharge/`, { summary });
  }

  cancel(id: number): Observable<Admission> {
    return this.http.post<Admission>(`${admissionUrl(id)}cancel/`, {});
  }

  recordVitals(id: number, body: VitalsBody): Observable<VitalSign | null> {
    return this.http.post<VitalSign | null>(vitalsUrl(id), body);
  }

  addNote(id: number, note: string): Observable<unknown> {
    return this.http.post(notesUrl(id), { note });
  }

  downloadPdf(id: number): Observable<Blob> {
    return this.http.get(`${admissionUrl(id)}pdf/`, { responseType: 'blob' });
  }
}
