import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { STAFF_URL, StaffCreateBody, StaffMember, StaffUpdateBody, staffUrl } from './staff';

/** The changes of the staff resource; each call returns the pending request. */
@Injectable({ providedIn: 'root' })
export class StaffService {
  private readonly http = inject(HttpClient);

  create(body: StaffCreateBody): Observable<StaffMember> {
    return this.http.post<StaffMember>(STAFF_URL, body);
  }

  update(id: number, body: StaffUpdateBody): Observable<StaffMember> {
    return this.http.patch<StaffMember>(staffUrl(id), body);
  }

  changeRoles(id: number, roles: readonly string[]): Observable<StaffMember> {
    return this.http.post<StaffMember>(`${staffUrl(id)}role/`, { roles });
  }

  resetPassword(id: number, newPassword: string): Observable<unknown> {
    return this.http.post(`${staffUrl(id)}reset-password/`, { new_password: newPassword });
  }

  deactivate(id: number): Observable<unknown> {
    return this.http.post(`${staffUrl(id)}deactivate/`, {});
  }

  reactivate(id: number): Observable<unknown> {
    return this.http.post(`${staffUrl(id)}reactivate/`, {});
  }
}
