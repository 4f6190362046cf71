import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { APPOINTMENTS_URL, appointmentUrl } from '../../records/appointment.service';
import { PortalBookingBody } from './portal-appointment';

/** What a patient does to his or her appointments; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class PortalAppointmentService {
  private readonly http = inject(HttpClient);

  create(body: PortalBookingBody): Observable<unknown> {
    return this.http.post(APPOINTMENTS_URL, body);
  }

  cancel(id: number): Observable<unknown> {
    return this.http.post(`${appointmentUrl(id)}cancel/`, {});
  }
}
