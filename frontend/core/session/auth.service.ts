import { HttpClient } from '@angular/common/http';
import { DestroyRef, Injectable, computed, inject, signal } from '@angular/core';
import { Observable, Subject, finalize, shareReplay, tap } from 'rxjs';

import { environment } from '../environment';
import { AuthSession, CurrentUser, LoginCredentials, TokenPair } from './session';

export const ACCESS_TOKEN_KEY = 'clinic_access_token';
export const REFRESH_TOKEN_KEY = 'clinic_refresh_token';
export const USER_KEY = 'clinic_user';

// Local storage can be unavailable or full; the session then lives in memory only.
function readStored(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStored(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Kept in memory only.
  }
}

function removeStored(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Nothing stored to remove.
  }
}

function sessionStorageOrNull(): Storage | null {
  try {
    return sessionStorage;
  } catch {
    return null;
  }
}

/**
 * A stored user that is not a JSON object is damaged (edited by hand, cut
 * short by a full disk); `undefined` tells the caller to drop the session
 * rather than run the client with a user it cannot read.
 */
function parseUser(text: string | null): CurrentUser | null | undefined {
  if (text === null) {
    return null;
  }
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as CurrentUser) : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The one holder of the session: tokens and user, in signals for the pages and
 * in local storage so that a reload, a restart or another window finds them.
 * The server alone judges whether a token is still good: nothing here looks at
 * expiry times, a 401 answer starts the renewal.
 */
@Injectable({ providedIn: 'root' })
export class AuthService {
  private readonly http = inject(HttpClient);
  private readonly api = environment.apiBaseUrl;

  readonly accessToken = signal<string | null>(readStored(ACCESS_TOKEN_KEY));
  readonly refreshTokenValue = signal<string | null>(readStored(REFRESH_TOKEN_KEY));
  readonly user = signal<CurrentUser | null>(null);

  readonly isAuthenticated = computed(() => this.accessToken() !== null);
  readonly roles = computed<readonly string[]>(() => {
    const roles = this.user()?.roles;
    return Array.isArray(roles) ? roles : [];
  });

  /** The pending refresh call, shared by every request that got a 401 meanwhile. */
  private refreshInFlight: Observable<TokenPair> | null = null;

  private readonly endings = new Subject<void>();
  /**
   * Fires, at once, when a session held here ends: a sign-out of this window,
   * of the HTTP layer or of a guard, or another window's. Whatever still shows
   * the previous user's work is cleared from it before any page is drawn.
   */
  readonly sessionEnded: Observable<void> = this.endings.asObservable();

  constructor() {
    this.takeStoredUser(readStored(USER_KEY));

    const onStorage = (event: StorageEvent) => this.mirror(event);
    window.addEventListener('storage', onStorage);
    inject(DestroyRef).onDestroy(() => window.removeEventListener('storage', onStorage));
  }

  login(credentials: LoginCredentials): Observable<AuthSession> {
    return this.http
      .post<AuthSession>(`${this.api}/auth/token/`, credentials)
      .pipe(tap((session) => this.setSession(session)));
  }

  registerClinic(registration: object): Observable<AuthSession> {
    return this.http
      .post<AuthSession>(`${this.api}/accounts/clinics/register/`, registration)
      .pipe(tap((session) => this.setSession(session)));
  }

  requestPasswordReset(email: string): Observable<unknown> {
    return this.http.post(`${this.api}/accounts/password/reset/`, { email });
  }

  confirmPasswordReset(uid: string, token: string, newPassword: string): Observable<unknown> {
    return this.http.post(`${this.api}/accounts/password/reset/confirm/`, {
      uid,
      token,
      new_password: newPassword,
    });
  }

  changePassword(currentPassword: string, newPassword: string): Observable<TokenPair> {
    return this.http
      .post<TokenPair>(`${this.api}/accounts/me/password/`, {
        current_password: currentPassword,
        new_password: newPassword,
      })
      .pipe(tap((pair) => this.storeTokens(pair)));
  }

  updateLanguage(language: string): Observable<CurrentUser> {
    return this.http
      .patch<CurrentUser>(`${this.api}/accounts/me/`, { language })
      .pipe(tap((user) => this.storeUser(user)));
  }

  refreshUser(): void {
    if (this.accessToken() === null) {
      return;
    }
    this.http.get<CurrentUser>(`${this.api}/accounts/me/`).subscribe({
      next: (user) => this.storeUser(user),
      // The stored user stays as it was; the page in front keeps working with it.
      error: () => undefined,
    });
  }

  /**
   * One refresh call for all callers while it is pending. The call is shared
   * without reference counting: a caller that gives up (its page closed) must
   * neither cancel the others' refresh nor lose the new tokens, since the
   * server may already have retired the refresh token that was sent.
   */
  refreshAccessToken(): Observable<TokenPair> {
    if (this.refreshInFlight === null) {
      // Storage first: another window may have renewed the token since this one read it.
      const refresh = readStored(REFRESH_TOKEN_KEY) ?? this.refreshTokenValue();
      this.refreshInFlight = this.http.post<TokenPair>(`${this.api}/auth/token/refresh/`, { refresh }).pipe(
        tap((pair) => this.storeTokens(pair)),
        finalize(() => (this.refreshInFlight = null)),
        shareReplay({ bufferSize: 1, refCount: false }),
      );
    }
    return this.refreshInFlight;
  }

  /** Ends the session here at once; telling the server is best effort. */
  logout(): void {
    const refresh = this.refreshTokenValue();
    if (this.accessToken() !== null && refresh !== null) {
      // Sent before the tokens are dropped, so it still carries the bearer header.
      this.http.post(`${this.api}/auth/logout/`, { refresh }).subscribe({ error: () => undefined });
    }
    this.clearSession();
  }

  hasRole(...roles: string[]): boolean {
    const held = this.roles();
    return roles.some((role) => held.includes(role));
  }

  getAccessToken(): string | null {
    return this.accessToken();
  }

  hasRefreshToken(): boolean {
    return this.refreshTokenValue() !== null;
  }

  private setSession(session: AuthSession): void {
    this.accessToken.set(session.access);
    this.refreshTokenValue.set(session.refresh);
    this.user.set(session.user);
    writeStored(ACCESS_TOKEN_KEY, session.access);
    writeStored(REFRESH_TOKEN_KEY, session.refresh);
    writeStored(USER_KEY, JSON.stringify(session.user));
  }

  private storeTokens(pair: TokenPair): void {
    this.accessToken.set(pair.access);
    writeStored(ACCESS_TOKEN_KEY, pair.access);
    if (pair.refresh) {
      this.refreshTokenValue.set(pair.refresh);
      writeStored(REFRESH_TOKEN_KEY, pair.refresh);
    }
  }

  private storeUser(user: CurrentUser): void {
    this.user.set(user);
    writeStored(USER_KEY, JSON.stringify(user));
  }

  private clearSession(): void {
    const held = this.accessToken() !== null || this.refreshTokenValue() !== null || this.user() !== null;
    this.accessToken.set(null);
    this.refreshTokenValue.set(null);
    this.user.set(null);
    removeStored(ACCESS_TOKEN_KEY);
    removeStored(REFRESH_TOKEN_KEY);
    removeStored(USER_KEY);
    if (held) {
      this.endings.next();
    }
  }

  private takeStoredUser(text: string | null): void {
    const user = parseUser(text);
    if (user === undefined) {
      // Signed in without a readable user, every guard and menu would fail on
      // every start; signing out lets the next sign-in store a good one.
      this.clearSession();
    } else {
      this.user.set(user);
    }
  }

  /** Follows what another window of the same origin did to the session. */
  private mirror(event: StorageEvent): void {
    if (event.storageArea !== null && event.storageArea === sessionStorageOrNull()) {
      return;
    }
    switch (event.key) {
      case ACCESS_TOKEN_KEY: {
        const held = this.accessToken() !== null;
        this.accessToken.set(event.newValue);
        if (held && event.newValue === null) {
          this.endings.next();
        }
        break;
      }
      case REFRESH_TOKEN_KEY:
        this.refreshTokenValue.set(event.newValue);
        break;
      case USER_KEY:
        this.takeStoredUser(event.newValue);
        break;
      // Other keys, and a clearing of the whole storage (key null), are not the session's.
    }
  }
}
