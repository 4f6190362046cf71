import { HttpClient } from '@angular/common/http';
import { Injectable, inject } from '@angular/core';
import { translate } from '@jsverse/transloco';
import { EMPTY, Observable, catchError, concatMap } from 'rxjs';

import { saveFile } from '../core/documents/document-delivery';
import { environment } from '../core/environment';
import { SuccessNotifier } from '../core/forms/success-notifier';
import { toApiError } from '../core/http/api-error';
import { LanguageService } from '../core/language/language.service';

/** How long a failed download's notice stays. */
export const USER_GUIDE_ERROR_MS = 6000;

/** The saved guide's name in the interface language; French for any language but English. */
export function userGuideFileName(language: string): string {
  return language === 'en' ? 'Clinic-User-Guide.pdf' : 'Guide-de-la-Clinique.pdf';
}

/** The user guide, from the server in the interface language, offered for saving. */
@Injectable({ providedIn: 'root' })
export class UserGuideService {
  private readonly http = inject(HttpClient);
  private readonly language = inject(LanguageService);
  private readonly notifier = inject(SuccessNotifier);

  /**
   * Each press downloads anew; the save dialog's outcome is the document
   * delivery's. The download ends once the file is saved (or the dialog
   * closed) or the failure told, so that a page can hold its button busy
   * until then; a failure is told here and does not reach the caller.
   */
  download(): Observable<void> {
    return this.http.get(`${environment.apiBaseUrl}/clinics/user-guide/`, { responseType: 'blob' }).pipe(
      concatMap((bytes) => saveFile(bytes, userGuideFileName(this.language.current()))),
      catchError((failure: unknown) => {
        this.notifier.notify(toApiError(failure, translate('userGuide.downloadError')).message, {
          duration: USER_GUIDE_ERROR_MS,
          success: false,
          action: translate('userGuide.close'),
        });
        return EMPTY;
      }),
    );
  }
}
