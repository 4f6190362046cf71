import { HttpClient, HttpErrorResponse, provideHttpClient, withInterceptors } from '@angular/common/http';
import { HttpTestingController, TestRequest, provideHttpClientTesting } from '@angular/common/http/testing';
import { TestBed } from '@angular/core/testing';
import { Router, provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { environment } from '../environment';
import { LANGUAGE_KEY } from '../language/language.service';
import { ACCESS_TOKEN_KEY, AuthService, REFRESH_TOKEN_KEY, USER_KEY } from '../session/auth.service';
import { authInterceptor } from './auth.interceptor';
import { languageInterceptor } from './language.interceptor';

const API = environment.apiBaseUrl;
const ME = `${API}/accounts/me/`;
const REFRESH = `${API}/auth/token/refresh/`;

interface Outcome {
  status: number;
  error?: unknown;
}

describe('HTTP interceptors', () => {
  let http: HttpClient;
  let backend: HttpTestingController;
  let navigate: ReturnType<typeof vi.spyOn>;

  function setUp(session: { access?: string; refresh?: string } = { access: 'access-1', refresh: 'refresh-1' }): void {
    localStorage.setItem(LANGUAGE_KEY, 'fr');
    if (session.access) localStorage.setItem(ACCESS_TOKEN_KEY, session.access);
    if (session.refresh) localStorage.setItem(REFRESH_TOKEN_KEY, session.refresh);
    localStorage.setItem(USER_KEY, JSON.stringify({ id: 1, roles: ['nurse'] }));
    TestBed.configureTestingModule({
      providers: [
        provideRouter([]),
        provideHttpClient(withInterceptors([languageInterceptor, authInterceptor])),
        provideHttpClientTesting(),
      ],
    });
    http = TestBed.inject(HttpClient);
    backend = TestBed.inject(HttpTestingController);
    navigate = vi.spyOn(TestBed.inject(Router), 'navigateByUrl').mockResolvedValue(true);
  }

  /** Sends a GET and records how it ends. */
  function get(url: string = ME): Outcome[] {
    const outcome: Outcome[] = [];
    http.get(url).subscribe({
      next: () => outcome.push({ status: 200 }),
      error: (error: HttpErrorResponse) => outcome.push({ status: error.status, error }),
    });
    return outcome;
  }

  const unauthorized = (req: TestRequest) => req.flush({ detail: 'expired' }, { status: 401, statusText: 'Unauthorized' });
  const bearerOf = (req: TestRequest) => req.request.headers.get('Authorization');

  beforeEach(() => localStorage.clear());
  afterEach(() => {
    backend.verify();
    vi.restoreAllMocks();
  });

  describe('headers', () => {
    it.each([
      { label: 'an API call', url: ME, language: 'fr', bearer: 'Bearer access-1' },
      { label: 'the API base itself', url: API, language: 'fr', bearer: 'Bearer access-1' },
      { label: 'sign-in', url: `${API}/auth/token/`, language: 'fr', bearer: null },
      { label: 'the refresh call', url: REFRESH, language: 'fr', bearer: null },
      { label: 'sign-out', url: `${API}/auth/logout/`, language: 'fr', bearer: 'Bearer access-1' },
      // The token stays with the clinic server's API.
      { label: 'the same host outside the API', url: 'http://127.0.0.1:8000/media/photo.png', language: null, bearer: null },
      { label: 'a look-alike path', url: `${API}x/patients/`, language: null, bearer: null },
      { label: 'another host', url: 'https://fonts.example/css?family=Inter', language: null, bearer: null },
      { label: "the client's own files", url: '/brand/korvel-logo.png', language: null, bearer: null },
    ])('$label: Accept-Language $language, Authorization $bearer', ({ url, language, bearer }) => {
      setUp();

      http.get(url).subscribe();
      const req = backend.expectOne(url);

      expect(req.request.headers.get('Accept-Language')).toBe(language);
      expect(bearerOf(req)).toBe(bearer);
      req.flush({});
    });

    it('sends no bearer header while signed out', () => {
      setUp({});

      http.get(ME).subscribe();
      const req = backend.expectOne(ME);

      expect(req.request.headers.has('Authorization')).toBe(false);
      req.flush({});
    });

    it('lets sign-out carry the token it is about to drop', () => {
      setUp();

      TestBed.inject(AuthService).logout();

      expect(bearerOf(backend.expectOne(`${API}/auth/logout/`))).toBe('Bearer access-1');
    });
  });

  describe('after a 401', () => {
    it('renews the token once for requests that fail together, and sends each once more', () => {
      setUp();
      const outcomes = [get(), get(`${API}/patients/`), get(`${API}/appointments/`)];

      backend.match(() => true).forEach(unauthorized);
      const refresh = backend.expectOne(REFRESH);
      expect(refresh.request.body).toEqual({ refresh: 'refresh-1' });
      expect(refresh.request.headers.get('Accept-Language')).toBe('fr');
      expect(bearerOf(refresh)).toBeNull();
      refresh.flush({ access: 'access-2' });
      const retries = backend.match(() => true);
      expect(retries.map((req) => [req.request.url, bearerOf(req), req.request.headers.get('Accept-Language')])).toEqual([
        [ME, 'Bearer access-2', 'fr'],
        [`${API}/patients/`, 'Bearer access-2', 'fr'],
        [`${API}/appointments/`, 'Bearer access-2', 'fr'],
      ]);
      retries.forEach((req) => req.flush({}));

      expect(outcomes).toEqual([[{ status: 200 }], [{ status: 200 }], [{ status: 200 }]]);
    });

    it('hands a second 401 to the caller without another refresh', () => {
      setUp();
      const outcome = get();

      unauthorized(backend.expectOne(ME));
      backend.expectOne(REFRESH).flush({ access: 'access-2' });
      unauthorized(backend.expectOne(ME));

      expect(outcome.map((o) => o.status)).toEqual([401]);
      expect(navigate).not.toHaveBeenCalled();
    });

    it('sends the request again with a token renewed meanwhile, without a refresh of its own', () => {
      setUp();
      const outcome = get();
      const first = backend.expectOne(ME);
      // Another request's refresh finished before this answer came back.
      TestBed.inject(AuthService).accessToken.set('access-2');

      unauthorized(first);
      const retry = backend.expectOne(ME);
      expect(bearerOf(retry)).toBe('Bearer access-2');
      retry.flush({});

      expect(outcome).toEqual([{ status: 200 }]);
    });

    it('lets a caller give up without cancelling the refresh the others wait for', () => {
      setUp();
      const kept = get();
      const leaving = http.get(`${API}/patients/`).subscribe();

      backend.match(() => true).forEach(unauthorized);
      const refresh = backend.expectOne(REFRESH);
      leaving.unsubscribe();
      expect(refresh.cancelled).toBe(false);
      refresh.flush({ access: 'access-2' });
      backend.expectOne(ME).flush({});

      expect(kept).toEqual([{ status: 200 }]);
    });

    it.each([
      { label: 'no refresh token held', session: { access: 'access-1' } },
      { label: 'signed out altogether', session: {} },
    ])('signs out and opens "/login" with $label', ({ session }) => {
      setUp(session);
      const outcome = get();

      unauthorized(backend.expectOne(ME));

      expect(outcome.map((o) => o.status)).toEqual([401]);
      expect(navigate).toHaveBeenCalledExactlyOnceWith('/login');
      expect(TestBed.inject(AuthService).isAuthenticated()).toBe(false);
      expect(localStorage.getItem(ACCESS_TOKEN_KEY)).toBeNull();
    });

    it.each([400, 401])('signs everyone out when the refresh is refused with %i', (status) => {
      setUp();
      const outcomes = [get(), get(`${API}/patients/`)];

      backend.match(() => true).forEach(unauthorized);
      backend.expectOne(REFRESH).flush({ detail: 'refused' }, { status, statusText: 'Refused' });
      // Sign-out tells the server, with the token still held when it is sent.
      backend.expectOne(`${API}/auth/logout/`).flush({});

      expect(outcomes.flat().map((o) => o.status)).toEqual([status, status]);
      expect(navigate).toHaveBeenCalledWith('/login');
      expect(TestBed.inject(AuthService).isAuthenticated()).toBe(false);
      expect([ACCESS_TOKEN_KEY, REFRESH_TOKEN_KEY, USER_KEY].map((key) => localStorage.getItem(key))).toEqual([
        null,
        null,
        null,
      ]);
    });

    it.each([
      { label: '503', fail: (req: TestRequest) => req.flush('Service Unavailable', { status: 503, statusText: 'x' }), status: 503 },
      { label: 'no answer', fail: (req: TestRequest) => req.error(new ProgressEvent('error')), status: 0 },
    ])('keeps the session when the refresh gets $label', ({ fail, status }) => {
      setUp();
      const outcome = get();

      unauthorized(backend.expectOne(ME));
      fail(backend.expectOne(REFRESH));

      expect(outcome.map((o) => o.status)).toEqual([status]);
      expect(navigate).not.toHaveBeenCalled();
      expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toBe('refresh-1');
      expect(TestBed.inject(AuthService).isAuthenticated()).toBe(true);
    });

    it.each([
      { label: 'sign-in', url: `${API}/auth/token/` },
      { label: 'a request to another host', url: 'https://elsewhere.example/data' },
    ])('hands the 401 of $label over unchanged', ({ url }) => {
      setUp();
      const outcome: Outcome[] = [];
      http.post(url, {}).subscribe({ error: (error: HttpErrorResponse) => outcome.push({ status: error.status, error: error.error }) });

      backend.expectOne(url).flush({ message: 'Incorrect email address or password.' }, { status: 401, statusText: 'x' });

      expect(outcome).toEqual([{ status: 401, error: { message: 'Incorrect email address or password.' } }]);
      expect(navigate).not.toHaveBeenCalled();
      expect(TestBed.inject(AuthService).isAuthenticated()).toBe(true);
    });

    it('leaves other failures alone', () => {
      setUp();
      const outcome = get();

      backend.expectOne(ME).flush({}, { status: 403, statusText: 'Forbidden' });

      expect(outcome.map((o) => o.status)).toEqual([403]);
    });
  });
});
