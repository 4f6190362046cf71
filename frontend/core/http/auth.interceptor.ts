import { HttpErrorResponse, HttpInterceptorFn, HttpRequest } from '@angular/common/http';
import { inject } from '@angular/core';
import { Router } from '@angular/router';
import { catchError, switchMap, throwError } from 'rxjs';

import { AuthService } from '../session/auth.service';
import { isApiAddress, isTokenAddress } from './api-address';

function withBearer<T>(req: HttpRequest<T>, token: string): HttpRequest<T> {
  return req.clone({ setHeaders: { Authorization: `Bearer ${token}` } });
}

/**
 * Adds the bearer token to API requests and renews an expired access token
 * once for all requests that hit a 401 together. A request is sent at most
 * twice: the second sending goes straight to the next handler, so its answer,
 * a 401 included, reaches the caller as it is and never starts another refresh.
 */
export const authInterceptor: HttpInterceptorFn = (req, next) => {
  const auth = inject(AuthService);
  const router = inject(Router);

  // Requests to other hosts pass untouched both ways: they never carry the
  // token, so their 401 says nothing about the session.
  if (!isApiAddress(req.url) || isTokenAddress(req.url)) {
    return next(req);
  }

  const signOut = () => {
    auth.logout();
    void router.navigateByUrl('/login');
  };

  const sentToken = auth.getAccessToken();
  return next(sentToken !== null ? withBearer(req, sentToken) : req).pipe(
    catchError((error: unknown) => {
      if (!(error instanceof HttpErrorResponse) || error.status !== 401) {
        return throwError(() => error);
      }
      if (!auth.hasRefreshToken()) {
        signOut();
        return throwError(() => error);
      }
      // Renewed meanwhile by another request, or by a sign-in in another window.
      const currentToken = auth.getAccessToken();
      if (currentToken !== null && currentToken !== sentToken) {
        return next(withBearer(req, currentToken));
      }
      return auth.refreshAccessToken().pipe(
        catchError((refreshError: unknown) => {
          // Only a refused refresh token ends the session; an unreachable or
          // failing server leaves it for the next attempt.
          if (refreshError instanceof HttpErrorResponse && (refreshError.status === 400 || refreshError.status === 401)) {
            signOut();
          }
          return throwError(() => refreshError);
        }),
        switchMap((pair) => next(withBearer(req, pair.access))),
      );
    }),
  );
};
