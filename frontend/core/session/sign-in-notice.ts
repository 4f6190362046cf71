import { Injectable, signal } from '@angular/core';

/**
 * Why the client has just signed the user out, as a dictionary key, for the
 * sign-in page to show; null when the user came there on their own. It lives
 * only for this page load: after a reload there is nothing left to explain.
 */
@Injectable({ providedIn: 'root' })
export class SignInNotice {
  private readonly reason = signal<string | null>(null);

  readonly key = this.reason.asReadonly();

  show(key: string): void {
    this.reason.set(key);
  }

  clear(): void {
    this.reason.set(null);
  }
}
