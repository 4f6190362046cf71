import { provideHttpClient } from '@angular/common/http';
import { HttpTestingController, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Subscription } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { environment } from '../environment';
import { ACCESS_TOKEN_KEY, AuthService, REFRESH_TOKEN_KEY, USER_KEY } from './auth.service';
import { AuthSession, CurrentUser } from './session';

const API = environment.apiBaseUrl;

const nurse: CurrentUser = {
  id: 6,
  username: 'nurse',
  first_name: 'Khady',
  last_name: 'Diop',
  photo: null,
  roles: ['nurse'],
  language: 'fr',
  clinic: 1,
  clinic_currency: 'XOF',
  clinic_vat_rate: '0.18',
  doctor_id: null,
};

function stored(): { access: string | null; refresh: string | null; user: string | null } {
  return {
    access: localStorage.getItem(ACCESS_TOKEN_KEY),
    refresh: localStorage.getItem(REFRESH_TOKEN_KEY),
    user: localStorage.getItem(USER_KEY),
  };
}

function signedInStorage(user: string = JSON.stringify(nurse)): void {
  localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
  localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-1');
  localStorage.setItem(USER_KEY, user);
}

describe('AuthService', () => {
  let http: HttpTestingController;

  function create(): AuthService {
    TestBed.configureTestingModule({ providers: [provideHttpClient(), provideHttpClientTesting()] });
    http = TestBed.inject(HttpTestingController);
    return TestBed.inject(AuthService);
  }

  beforeEach(() => localStorage.clear());
  afterEach(() => http.verify());

  describe('at start', () => {
    it('takes the session from local storage', () => {
      signedInStorage();

      const auth = create();

      expect(auth.isAuthenticated()).toBe(true);
      expect(auth.user()).toEqual(nurse);
      expect(auth.roles()).toEqual(['nurse']);
      expect(auth.hasRefreshToken()).toBe(true);
    });

    it('is signed out with nothing stored', () => {
      const auth = create();

      expect([auth.isAuthenticated(), auth.user(), auth.roles(), auth.hasRefreshToken()]).toEqual([false, null, [], false]);
    });

    it.each([
      { label: 'cut-short JSON', user: '{"id":6,"roles":["nur' },
      { label: 'not JSON at all', user: 'nurse' },
      { label: 'JSON null', user: 'null' },
      { label: 'a JSON number', user: '42' },
      { label: 'a JSON list', user: '["nurse"]' },
    ])('signs out when the stored user is $label', ({ user }) => {
      signedInStorage(user);

      const auth = create();

      expect(auth.isAuthenticated()).toBe(false);
      expect(auth.user()).toBeNull();
      expect(stored()).toEqual({ access: null, refresh: null, user: null });
    });

    it('reads a user without a role list as holding no role', () => {
      signedInStorage(JSON.stringify({ ...nurse, roles: 'nurse' }));

      const auth = create();

      expect(auth.roles()).toEqual([]);
      expect(auth.hasRole('nurse')).toBe(false);
    });
  });

  it.each([
    { held: ['nurse'], asked: ['nurse'], expected: true },
    { held: ['secretary', 'accountant'], asked: ['clinic_admin', 'accountant'], expected: true },
    { held: ['secretary'], asked: ['doctor', 'clinic_admin'], expected: false },
    { held: [], asked: ['nurse'], expected: false },
  ])('hasRole($asked) with $held → $expected', ({ held, asked, expected }) => {
    signedInStorage(JSON.stringify({ ...nurse, roles: held }));

    expect(create().hasRole(...asked)).toBe(expected);
  });

  it('has no role at all without a user', () => {
    expect(create().hasRole('patient', 'nurse')).toBe(false);
  });

  it('stores the whole session at sign-in', () => {
    const auth = create();
    const session: AuthSession = { access: 'a', refresh: 'r', user: nurse };

    auth.login({ email: 'nurse@demo.korvel.test', password: 'pw' }).subscribe();
    const req = http.expectOne(`${API}/auth/token/`);
    expect(req.request.method).toBe('POST');
    expect(req.request.body).toEqual({ email: 'nurse@demo.korvel.test', password: 'pw' });
    req.flush(session);

    expect(stored()).toEqual({ access: 'a', refresh: 'r', user: JSON.stringify(nurse) });
    expect(auth.user()).toEqual(nurse);
  });

  it('stores nothing when sign-in fails', () => {
    const auth = create();

    auth.login({ email: 'x@y.z', password: 'no' }).subscribe({ error: () => undefined });
    http.expectOne(`${API}/auth/token/`).flush({ message: 'no' }, { status: 401, statusText: 'Unauthorized' });

    expect(auth.isAuthenticated()).toBe(false);
    expect(stored()).toEqual({ access: null, refresh: null, user: null });
  });

  describe('logout', () => {
    it('tells the server and clears everything at once', () => {
      signedInStorage();
      const auth = create();

      auth.logout();

      expect(stored()).toEqual({ access: null, refresh: null, user: null });
      expect(auth.isAuthenticated()).toBe(false);
      const req = http.expectOne(`${API}/auth/logout/`);
      expect(req.request.body).toEqual({ refresh: 'refresh-1' });
      // A failure changes nothing more.
      req.flush(null, { status: 500, statusText: 'Server Error' });
    });

    it('sends nothing without a refresh token', () => {
      localStorage.setItem(ACCESS_TOKEN_KEY, 'access-1');
      localStorage.setItem(USER_KEY, JSON.stringify(nurse));
      const auth = create();

      auth.logout();

      expect(auth.isAuthenticated()).toBe(false);
      expect(stored()).toEqual({ access: null, refresh: null, user: null });
    });
  });

  describe('refreshAccessToken', () => {
    it('shares one call among all callers while it is pending, and starts a new one after', () => {
      signedInStorage();
      const auth = create();
      const answers: string[] = [];

      auth.refreshAccessToken().subscribe((pair) => answers.push(pair.access));
      auth.refreshAccessToken().subscribe((pair) => answers.push(pair.access));
      http.expectOne(`${API}/auth/token/refresh/`).flush({ access: 'access-2', refresh: 'refresh-2' });
      auth.refreshAccessToken().subscribe((pair) => answers.push(pair.access));
      const second = http.expectOne(`${API}/auth/token/refresh/`);
      expect(second.request.body).toEqual({ refresh: 'refresh-2' });
      second.flush({ access: 'access-3' });

      expect(answers).toEqual(['access-2', 'access-2', 'access-3']);
    });

    it('keeps the refresh token when the answer brings none', () => {
      signedInStorage();
      const auth = create();

      auth.refreshAccessToken().subscribe();
      http.expectOne(`${API}/auth/token/refresh/`).flush({ access: 'access-2' });

      expect(stored()).toMatchObject({ access: 'access-2', refresh: 'refresh-1' });
      expect(auth.getAccessToken()).toBe('access-2');
      expect(auth.refreshTokenValue()).toBe('refresh-1');
    });

    it('sends the refresh token another window stored meanwhile', () => {
      signedInStorage();
      const auth = create();
      localStorage.setItem(REFRESH_TOKEN_KEY, 'refresh-from-other-window');

      auth.refreshAccessToken().subscribe();

      const req = http.expectOne(`${API}/auth/token/refresh/`);
      expect(req.request.body).toEqual({ refresh: 'refresh-from-other-window' });
      req.flush({ access: 'access-2' });
    });

    it('is neither cancelled nor lost when the callers give up', () => {
      signedInStorage();
      const auth = create();
      const answers: string[] = [];

      const first: Subscription = auth.refreshAccessToken().subscribe();
      auth.refreshAccessToken().subscribe((pair) => answers.push(pair.access));
      first.unsubscribe();
      const req = http.expectOne(`${API}/auth/token/refresh/`);
      expect(req.cancelled).toBe(false);
      req.flush({ access: 'access-2', refresh: 'refresh-2' });

      expect(answers).toEqual(['access-2']);
      expect(stored()).toMatchObject({ access: 'access-2', refresh: 'refresh-2' });
    });

    it('still stores the new tokens when every caller gave up', () => {
      signedInStorage();
      const auth = create();

      auth.refreshAccessToken().subscribe().unsubscribe();
      const req = http.expectOne(`${API}/auth/token/refresh/`);
      expect(req.cancelled).toBe(false);
      req.flush({ access: 'access-2', refresh: 'refresh-2' });

      expect(stored()).toMatchObject({ access: 'access-2', refresh: 'refresh-2' });
    });

    it('forgets a failed call, so the next caller tries again', () => {
      signedInStorage();
      const auth = create();

      auth.refreshAccessToken().subscribe({ error: () => undefined });
      http.expectOne(`${API}/auth/token/refresh/`).flush(null, { status: 503, statusText: 'Unavailable' });
      auth.refreshAccessToken().subscribe();
      http.expectOne(`${API}/auth/token/refresh/`).flush({ access: 'access-2' });

      expect(auth.getAccessToken()).toBe('access-2');
    });
  });

  describe('account calls', () => {
    it('refreshUser stores the user it reads, and keeps the old one on failure', () => {
      signedInStorage();
      const auth = create();

      auth.refreshUser();
      http.expectOne(`${API}/accounts/me/`).flush({ ...nurse, first_name: 'Khadija' });
      expect(auth.user()?.first_name).toBe('Khadija');

      auth.refreshUser();
      http.expectOne(`${API}/accounts/me/`).flush(null, { status: 500, statusText: 'Server Error' });
      expect(JSON.parse(stored().user ?? '')).toMatchObject({ first_name: 'Khadija' });
    });

    it('refreshUser sends nothing while signed out', () => {
      create().refreshUser();
    });

    it('changePassword stores the new tokens, updateLanguage the new user', () => {
      signedInStorage();
      const auth = create();

      auth.changePassword('old', 'new-secret').subscribe();
      const change = http.expectOne(`${API}/accounts/me/password/`);
      expect(change.request.body).toEqual({ current_password: 'old', new_password: 'new-secret' });
      change.flush({ access: 'access-2', refresh: 'refresh-2' });

      auth.updateLanguage('en').subscribe();
      const update = http.expectOne(`${API}/accounts/me/`);
      expect([update.request.method, update.request.body]).toEqual(['PATCH', { language: 'en' }]);
      update.flush({ ...nurse, language: 'en' });

      expect(stored()).toEqual({ access: 'access-2', refresh: 'refresh-2', user: JSON.stringify({ ...nurse, language: 'en' }) });
    });
  });

  describe('sessionEnded', () => {
    function otherWindowWrites(key: string, newValue: string | null): void {
      window.dispatchEvent(new StorageEvent('storage', { key, newValue, storageArea: localStorage }));
    }

    it.each([
      { label: 'a sign-out here', signedIn: true, end: (a: AuthService) => a.logout(), fires: 1 },
      { label: "another window's sign-out", signedIn: true, end: () => otherWindowWrites(ACCESS_TOKEN_KEY, null), fires: 1 },
      { label: 'an unreadable user from another window', signedIn: true, end: () => otherWindowWrites(USER_KEY, '{'), fires: 1 },
      { label: 'a sign-out with no session held', signedIn: false, end: (a: AuthService) => a.logout(), fires: 0 },
      { label: 'a token another window renewed', signedIn: true, end: () => otherWindowWrites(ACCESS_TOKEN_KEY, 'access-2'), fires: 0 },
    ])('fires $fires time(s) for $label', ({ signedIn, end, fires }) => {
      if (signedIn) signedInStorage();
      const auth = create();
      let count = 0;
      const watching = auth.sessionEnded.subscribe(() => count++);

      end(auth);
      if (signedIn) http.match(`${API}/auth/logout/`);

      expect(count).toBe(fires);
      watching.unsubscribe();
    });
  });

  describe('mirroring another window', () => {
    function otherWindowWrites(key: string | null, newValue: string | null): void {
      window.dispatchEvent(new StorageEvent('storage', { key, newValue, storageArea: localStorage }));
    }

    it.each([
      { key: ACCESS_TOKEN_KEY, value: 'access-2', read: (a: AuthService) => a.accessToken(), expected: 'access-2' },
      { key: ACCESS_TOKEN_KEY, value: null, read: (a: AuthService) => a.isAuthenticated(), expected: false },
      { key: REFRESH_TOKEN_KEY, value: 'refresh-2', read: (a: AuthService) => a.refreshTokenValue(), expected: 'refresh-2' },
      { key: REFRESH_TOKEN_KEY, value: null, read: (a: AuthService) => a.hasRefreshToken(), expected: false },
      {
        key: USER_KEY,
        value: JSON.stringify({ ...nurse, roles: ['doctor'] }),
        read: (a: AuthService) => a.roles(),
        expected: ['doctor'],
      },
      { key: USER_KEY, value: null, read: (a: AuthService) => a.user(), expected: null },
      // A user the other window left unreadable ends the session here too.
      { key: USER_KEY, value: '{"roles":', read: (a: AuthService) => a.isAuthenticated(), expected: false },
      // Not the session's keys, or the whole storage cleared: ignored.
      { key: 'clinic_language', value: 'en', read: (a: AuthService) => a.isAuthenticated(), expected: true },
      { key: null, value: null, read: (a: AuthService) => a.isAuthenticated(), expected: true },
    ])('$key set to $value', ({ key, value, read, expected }) => {
      signedInStorage();
      const auth = create();

      otherWindowWrites(key, value);

      expect(read(auth)).toEqual(expected);
    });
  });
});
