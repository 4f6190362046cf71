import { Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';

import { LanguageService } from '../language/language.service';
import { inAppPath } from './in-app-path';

/**
 * The last step of a successful sign-in: open the address the guard recorded,
 * in the account's language. `returnUrl` arrives in the sign-in page's own
 * address, which anyone can craft, so only a path of this client is followed.
 */
@Injectable({ providedIn: 'root' })
export class AfterSignIn {
  private readonly language = inject(LanguageService);
  private readonly router = inject(Router);

  open(accountLanguage: unknown, returnUrl: unknown): void {
    const target = inAppPath(returnUrl ?? '/');
    // A different language starts the client again there; otherwise move in place.
    if (!this.language.openInPreferredLanguage(accountLanguage, target)) {
      void this.router.navigateByUrl(target);
    }
  }
}
