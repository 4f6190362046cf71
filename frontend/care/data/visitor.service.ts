import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../../core/environment';
import { HistoryFilters, VisitBody, VisitLog, historyQuery } from './visit';

/** Where the visitor log lives; the on-site list, the history and the targets are read through `apiResource`. */
export const VISITORS_URL = `${environment.apiBaseUrl}/visitors/`;
export const VISIT_TARGETS_URL = `${VISITORS_URL}targets/`;

export function visitUrl(id: number): string {
  return `${VISITORS_URL}${id}/`;
}

/** The changes and the export of the visitor log; the caller handles each failure. */
@Injectable({ providedIn: 'root' })
export class VisitorService {
  private readonly http = inject(HttpClient);

  checkIn(body: VisitBody): Observable<VisitLog> {
    return this.http.post<VisitLog>(VISITORS_URL, body);
  }

  /** A correction, on the day the visit began only (the server's rule). */
  update(id: number, body: VisitBody): Observable<VisitLog> {
    return this.http.patch<VisitLog>(visitUrl(id), body);
  }

  checkOut(id: number): Observable<unknown> {
    return this.http.post(`${visitUrl(id)}check-out/`, {});
  }

  /** The history as the filters on screen select it, every page of it. */
  exportCsv(filters: HistoryFilters): Observable<Blob> {
    return this.http.get(`${VISITORS_URL}export/`, { params: historyQuery(filters), responseType: 'blob' });
  }
}
