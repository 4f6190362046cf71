import { ChangeDetectionStrategy, Component, DestroyRef, computed, inject, input, signal } from '@angular/core';
import { FormField, email, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { appLogo, appName } from '../../../core/display/brand';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { PasswordToggle } from '../../../core/forms/password-toggle';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, formError, submitForm } from '../../../core/forms/submit-form';
import { AfterSignIn } from '../../../core/routing/after-sign-in';
import { AuthService } from '../../../core/session/auth.service';
import { LoginCredentials } from '../../../core/session/session';
import { SignInNotice } from '../../../core/session/sign-in-notice';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';

/** Staff and patients sign in here; the route table then sends each to their frame. */
@Component({
  selector: 'app-login',
  imports: [
    FieldErrorState,
    FormField,
    LanguageSwitcher,
    MatButtonModule,
    MatCardModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PasswordToggle,
    RouterLink,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../account-page.scss', './login.scss'],
  templateUrl: './login.html',
})
export class Login {
  private readonly auth = inject(AuthService);
  private readonly afterSignIn = inject(AfterSignIn);

  /** Where the authentication guard was going when it sent the user here; a link may hold anything. */
  readonly returnUrl = input<unknown>();

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;
  private readonly notice = inject(SignInNotice);
  /** Why the client has just signed this user out: read as it changes, the page may already be on screen. */
  protected readonly noticeKey = this.notice.current;

  protected readonly model = signal<LoginCredentials>({ email: '', password: '' });
  protected readonly form = form(this.model, (path) => {
    required(path.email, { message: translate('common.validation.emailRequired') });
    email(path.email, { message: translate('common.validation.emailInvalid') });
    required(path.password, { message: translate('common.validation.passwordRequired') });
  });
  protected readonly fieldError = fieldError;
  protected readonly formError = computed(() => formError(this.form));

  constructor() {
    inject(DestroyRef).onDestroy(() => this.notice.clear());
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    await submitForm(
      this.form,
      async () => {
        // Sent as typed: the address rule already refuses blanks.
        const session = await firstValueFrom(this.auth.login(this.model()));
        this.afterSignIn.open(session.user?.language, this.returnUrl());
      },
      { context: 'auth.login.error' },
    );
  }
}
