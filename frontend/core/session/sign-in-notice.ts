import { Injectable, signal } from '@angular/core';

/**
 * Why the client has just signed the user out, as a dictionary key, for the
 * sign-in page to show. A signal, since the sign-out may come while that page
 * is already on screen (a sign-in whose account turns out unusable redirects
 * back to it, and the router keeps the page). It lives only for this page
 * load: after a reload there is nothing left to explain.
 */
@Injectable({ providedIn: 'root' })
export class SignInNotice {
  private readonly reason = signal<string | null>(null);
  readonly current = this.reason.asReadonly();

  show(key: string): void {
    this.reason.set(key);
  }

  /** Told once: the sign-in page leaving the screen clears it, so a later visit does not repeat it. */
  clear(): void {
    this.reason.set(null);
  }
}
