import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { environment } from '../environment';
import { toApiError } from '../http/api-error';

/** What the picker reports: no change, a new photo to upload, or the stored one to delete. */
export type PhotoChange = File | 'remove' | null;

/** The three photo addresses of the server. */
export const PhotoTargets = {
  /** The signed-in user's own photo. */
  me: (): string => `${environment.apiBaseUrl}/accounts/me/photo/`,
  /** A staff member's or a doctor's photo, by user account identifier. */
  staff: (id: number | string): string => `${environment.apiBaseUrl}/accounts/staff/${id}/photo/`,
  patient: (id: number | string): string => `${environment.apiBaseUrl}/patients/${id}/photo/`,
} as const;

/** Sends a chosen photo change; each form calls it after saving the record itself. */
@Injectable({ providedIn: 'root' })
export class PhotoService {
  private readonly http = inject(HttpClient);

  /**
   * Resolves to null when done or when there was nothing to do, else to the
   * message to show; it never rejects, so the form keeps its dialog open.
   * `extra` entries follow the photo as text parts, in order (a patient's consent).
   */
  async apply(address: string, change: PhotoChange, extra: Readonly<Record<string, string>> = {}): Promise<string | null> {
    if (change === null) {
      return null;
    }
    try {
      if (change === 'remove') {
        await firstValueFrom(this.http.delete(address));
      } else {
        const body = new FormData();
        body.append('photo', change, change.name);
        for (const [name, value] of Object.entries(extra)) {
          body.append(name, value);
        }
        await firstValueFrom(this.http.post(address, body));
      }
      return null;
    } catch (failure) {
      return toApiError(failure, translate('photo.saveError')).message;
    }
  }
}
