import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { toIsoDate } from '../../core/dates/iso-date';
import { openPdf } from '../../core/documents/document-delivery';
import { environment } from '../../core/environment';

/** The activity report: the server writes it; the client asks for a period and opens it. */
@Injectable({ providedIn: 'root' })
export class ReportsService {
  private readonly http = inject(HttpClient);

  /** Either date may be missing; the server reports on the current month when both are. */
  downloadActivityReport(dateFrom: Date | null, dateTo: Date | null): Observable<Blob> {
    const params: Record<string, string> = {};
    if (dateFrom) {
      params['date_from'] = toIsoDate(dateFrom);
    }
    if (dateTo) {
      params['date_to'] = toIsoDate(dateTo);
    }
    return this.http.get(`${environment.apiBaseUrl}/reports/activity/`, { params, responseType: 'blob' });
  }

  /** Hands the report to the PDF viewer under the default document name. */
  openPdf(bytes: Blob): Promise<void> {
    return openPdf(bytes);
  }
}
