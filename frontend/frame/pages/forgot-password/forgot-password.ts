import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, email, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { appLogo, appName } from '../../../core/display/brand';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { AuthService } from '../../../core/session/auth.service';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';

/** Asks the server to e-mail a link for choosing a new password. */
@Component({
  selector: 'app-forgot-password',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    LanguageSwitcher,
    MatButtonModule,
    MatCardModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    RouterLink,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../account-page.scss', '../single-card-page.scss'],
  template: `
    <div class="corner"><app-language-switcher /></div>
    <main class="single-card-page">
      <mat-card class="account-card" appearance="outlined">
        <div class="brand-line">
          <img [src]="appLogo" width="32" height="32" alt="" />
          <span>{{ appName }}</span>
        </div>
        <h1>{{ 'password.forgot.title' | transloco }}</h1>

        @if (sent()) {
          <div class="status status-success" role="status">
            <mat-icon aria-hidden="true">mark_email_read</mat-icon>
            <p>{{ 'password.forgot.sent' | transloco }}</p>
          </div>
        } @else {
          <p class="lead">{{ 'password.forgot.intro' | transloco }}</p>
          <form novalidate (submit)="onSubmit($event)">
            <mat-form-field appearance="outline">
              <mat-label>{{ 'common.fields.email' | transloco }}</mat-label>
              <mat-icon matPrefix>mail_outline</mat-icon>
              <input
                matInput
                type="email"
                autocomplete="email"
                [formField]="form.email"
                [appFieldErrorState]="form.email"
              />
              <mat-error>{{ fieldError(form.email) }}</mat-error>
            </mat-form-field>
            <app-form-alert [form]="form" />
            <app-submit-button class="submit" [busy]="form().submitting()">{{ 'password.forgot.submit' | transloco }}</app-submit-button>
          </form>
        }

        <div class="back">
          <a routerLink="/login">{{ 'password.backToLogin' | transloco }}</a>
        </div>
      </mat-card>
    </main>
  `,
})
export class ForgotPassword {
  private readonly auth = inject(AuthService);

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;

  protected readonly model = signal({ email: '' });
  protected readonly form = form(this.model, (path) => {
    required(path.email, { message: translate('common.validation.emailRequired') });
    email(path.email, { message: translate('common.validation.emailInvalid') });
  });
  protected readonly fieldError = fieldError;
  /** The same confirmation whether or not the address has an account: the server tells nobody who has one. */
  protected readonly sent = signal(false);

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const done = await submitForm(this.form, () => this.auth.requestPasswordReset(this.model().email.trim()), {
      context: 'password.forgot.error',
    });
    if (done) {
      this.sent.set(true);
    }
  }
}
