import { Injectable } from '@angular/core';

/**
 * Why the client has just signed the user out, as a dictionary key, for the
 * sign-in page to show once. It lives only for this page load: after a
 * reload there is nothing left to explain.
 */
@Injectable({ providedIn: 'root' })
export class SignInNotice {
  private reason: string | null = null;

  show(key: string): void {
    this.reason = key;
  }

  /** The pending notice, if any; taken, so a later visit to the page does not repeat it. */
  take(): string | null {
    const key = this.reason;
    this.reason = null;
    return key;
  }
}
