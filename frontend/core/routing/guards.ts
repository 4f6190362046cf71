import { inject } from '@angular/core';
import { CanActivateFn, Router } from '@angular/router';

import { AuthService } from '../session/auth.service';
import { primaryRole } from '../session/roles';
import { SignInNotice } from '../session/sign-in-notice';

export const NO_USABLE_ROLE_NOTICE = 'auth.noUsableRole';

/** Admits a signed-in user; sends anyone else to sign in, remembering where they were going. */
export const authGuard: CanActivateFn = (_route, state) => {
  if (inject(AuthService).isAuthenticated()) {
    return true;
  }
  return inject(Router).createUrlTree(['/login'], { queryParams: { returnUrl: state.url } });
};

/** The account pages are for signed-out users; a signed-in one goes home. */
export const guestGuard: CanActivateFn = () =>
  inject(AuthService).isAuthenticated() ? inject(Router).parseUrl('/') : true;

/** Admits a user holding at least one of `roles`; "/" leads anyone else to their home page. */
export function roleGuard(...roles: string[]): CanActivateFn {
  return () => (inject(AuthService).hasRole(...roles) ? true : inject(Router).parseUrl('/'));
}

/** A patient is a portal user whatever other roles the account holds. */
export const notPatientGuard: CanActivateFn = () =>
  inject(AuthService).hasRole('patient') ? inject(Router).parseUrl('/portal') : true;

/**
 * A staff account none of whose roles the client knows has no home page: "/"
 * would lead to the dashboard, whose guard sends it back to "/", forever. Such
 * a user is signed out and told why on the sign-in page instead.
 */
export const usableRoleGuard: CanActivateFn = () => {
  const auth = inject(AuthService);
  if (primaryRole(auth.roles()) !== undefined) {
    return true;
  }
  auth.logout();
  inject(SignInNotice).show(NO_USABLE_ROLE_NOTICE);
  return inject(Router).parseUrl('/login');
};
