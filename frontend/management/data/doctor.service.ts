import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { DOCTORS_URL, Doctor, DoctorCreateBody, DoctorFromStaffBody, DoctorProfileBody, doctorUrl } from '../../records/doctor';

/** The changes of the doctor resource; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class DoctorService {
  private readonly http = inject(HttpClient);

  create(body: DoctorCreateBody): Observable<Doctor> {
    return this.http.post<Doctor>(DOCTORS_URL, body);
  }

  update(id: number, body: DoctorProfileBody): Observable<Doctor> {
    return this.http.put<Doctor>(doctorUrl(id), body);
  }

  /** The profile stays, inactive. */
  deactivate(id: number): Observable<unknown> {
    return this.http.delete(doctorUrl(id));
  }

  fromStaff(body: DoctorFromStaffBody): Observable<Doctor> {
    return this.http.post<Doctor>(`${DOCTORS_URL}from-staff/`, body);
  }
}
