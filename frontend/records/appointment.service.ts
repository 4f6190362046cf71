import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../core/environment';
import { Appointment, AppointmentBody, StatusChange, WalkInBody } from './appointment';

/** Where the appointment resource lives; the list and the edit form read through `apiResource`. */
export const APPOINTMENTS_URL = `${environment.apiBaseUrl}/appointments/`;

export function appointmentUrl(id: number): string {
  return `${APPOINTMENTS_URL}${id}/`;
}

/**
 * The changes and documents of the appointment resource. Each call returns
 * the pending request; the caller handles its failure.
 */
@Injectable({ providedIn: 'root' })
export class AppointmentService {
  private readonly http = inject(HttpClient);

  create(body: AppointmentBody): Observable<Appointment> {
    return this.http.post<Appointment>(APPOINTMENTS_URL, body);
  }

  update(id: number, body: AppointmentBody): Observable<unknown> {
    return this.http.put(appointmentUrl(id), body);
  }

  setStatus(id: number, status: StatusChange): Observable<unknown> {
    return this.http.patch(appointmentUrl(id), { status });
  }

  /** A doctor takes an appointment waiting in the department's queue; the first one wins. */
  take(id: number): Observable<unknown> {
    return this.http.post(`${appointmentUrl(id)}take/`, {});
  }

  /** To a doctor, or back to the department's queue with null. */
  assign(id: number, doctor: number | null): Observable<Appointment | null> {
    return this.http.post<Appointment | null>(`${appointmentUrl(id)}assign/`, { doctor });
  }

  /** The patient arrived: the server gives the next number of the day's queue. */
  checkIn(id: number): Observable<unknown> {
    return this.http.post(`${appointmentUrl(id)}check-in/`, {});
  }

  /** A patient without appointment, checked in at once. */
  walkIn(body: WalkInBody): Observable<Appointment> {
    return this.http.post<Appointment>(`${APPOINTMENTS_URL}walk-in/`, body);
  }

  /** The slip handed to the patient when booking: day, time, doctor, the patient number as a barcode. */
  downloadSlipPdf(id: number): Observable<Blob> {
    return this.http.get(`${appointmentUrl(id)}slip-pdf/`, { responseType: 'blob' });
  }

  /** The check-in ticket with the queue number. */
  downloadTicketPdf(id: number): Observable<Blob> {
    return this.http.get(`${appointmentUrl(id)}ticket-pdf/`, { responseType: 'blob' });
  }

  /** Every appointment the user may see, whatever the list on screen filters. */
  exportCsv(): Observable<Blob> {
    return this.http.get(`${APPOINTMENTS_URL}export/`, { responseType: 'blob' });
  }
}
