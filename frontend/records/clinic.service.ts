import { HttpClient } from '@angular/common/http';
import { Injectable, inject, signal } from '@angular/core';
import { Observable, tap } from 'rxjs';

import { Clinic, clinicUrl } from './clinic';

/** The clinic record: read by the settings page and the frame, changed by the settings page. */
@Injectable({ providedIn: 'root' })
export class ClinicService {
  private readonly http = inject(HttpClient);

  /** Counts the saves, so that whoever shows the record (the frame's logo) reads it again. */
  readonly saves = signal(0);

  get(id: number): Observable<Clinic> {
    return this.http.get<Clinic>(clinicUrl(id));
  }

  updateSettings(id: number, body: FormData): Observable<Clinic> {
    return this.http.patch<Clinic>(clinicUrl(id), body).pipe(tap(() => this.saves.update((count) => count + 1)));
  }
}
