import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { Observable } from 'rxjs';

import { environment } from '../../core/environment';
import { ActivationCredentials, ActivationIdentity } from './activation';

const ACTIVATION_URL = `${environment.apiBaseUrl}/accounts/patient/activation/`;

/** The two calls of a patient's account activation; both are public. */
@Injectable({ providedIn: 'root' })
export class ActivationService {
  private readonly http = inject(HttpClient);

  /** The server e-mails a code to the address of the record the identity matches. */
  requestActivation(identity: ActivationIdentity): Observable<unknown> {
    return this.http.post(`${ACTIVATION_URL}request/`, identity);
  }

  verifyActivation(identity: ActivationIdentity, credentials: ActivationCredentials): Observable<unknown> {
    return this.http.post(`${ACTIVATION_URL}verify/`, { ...identity, ...credentials });
  }
}
