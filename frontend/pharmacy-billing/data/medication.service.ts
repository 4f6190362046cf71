import { HttpClient, HttpParams } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../../core/environment';
import { Medication, MedicationBody, MedicationScan, SplitPacksBody, StockBatch } from '../../records/medication';

/** Where the pharmacy's resources live; reads go through `apiResource` with these addresses. */
export const MEDICATIONS_URL = `${environment.apiBaseUrl}/pharmacy/medications/`;
export const BATCHES_URL = `${environment.apiBaseUrl}/pharmacy/batches/`;

export function medicationUrl(id: number | string): string {
  return `${MEDICATIONS_URL}${id}/`;
}

/**
 * The pharmacy's changes and the code look-up. Each call returns the pending
 * request; the caller handles its failure.
 */
@Injectable({ providedIn: 'root' })
export class MedicationService {
  private readonly http = inject(HttpClient);

  create(body: MedicationBody): Observable<unknown> {
    return this.http.post(MEDICATIONS_URL, body);
  }

  update(id: number | string, body: MedicationBody): Observable<unknown> {
    return this.http.patch(medicationUrl(id), body);
  }

  /** The medication stays in the catalogue, read-only, until restored. */
  archive(id: number): Observable<unknown> {
    return this.http.post(`${medicationUrl(id)}archive/`, {});
  }

  restore(id: number): Observable<unknown> {
    return this.http.post(`${medicationUrl(id)}restore/`, {});
  }

  /** Once per medication: its base unit becomes a pack of `units_per_pack` new units. */
  splitPacks(id: number, body: SplitPacksBody): Observable<Medication | null> {
    return this.http.post<Medication | null>(`${medicationUrl(id)}split-packs/`, body);
  }

  /**
   * What a scanned code means. The text goes as a query parameter, encoded:
   * a Data Matrix code holds group separators (U+001D) and a batch number may
   * hold "+", "&" or "%".
   */
  scan(code: string): Observable<MedicationScan> {
    return this.http.get<MedicationScan>(`${MEDICATIONS_URL}scan/`, { params: new HttpParams().set('code', code) });
  }

  receiveBatch(batch: StockBatch): Observable<unknown> {
    return this.http.post(BATCHES_URL, batch);
  }
}
