import { Component, inject } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

import { SignInNotice } from '../../../core/session/sign-in-notice';

// Holds the route until the page itself is built; it already tells a user
// whom the client has just signed out why that happened.
@Component({
  selector: 'app-login',
  imports: [TranslocoPipe],
  template: `
    <h1>{{ 'auth.login.title' | transloco }}</h1>
    @if (noticeKey) {
      <p role="alert">{{ noticeKey | transloco }}</p>
    }
  `,
})
export class Login {
  protected readonly noticeKey = inject(SignInNotice).take();
}
