import { ChangeDetectionStrategy, Component, computed, inject, input, signal } from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCardModule } from '@angular/material/card';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { RouterLink } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { appLogo, appName } from '../../../core/display/brand';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { newPasswordRules } from '../../../core/forms/password-rules';
import { PasswordToggle } from '../../../core/forms/password-toggle';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { AuthService } from '../../../core/session/auth.service';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';

/**
 * Where the e-mailed reset link leads. It opens signed in or out and never
 * signs anyone in: the new password is used at the next sign-in.
 */
@Component({
  selector: 'app-reset-password',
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
    PasswordToggle,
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
        <h1>{{ 'password.reset.title' | transloco }}</h1>

        @if (done()) {
          <div class="status status-success" role="status">
            <mat-icon aria-hidden="true">check_circle</mat-icon>
            <p>{{ 'password.reset.done' | transloco }}</p>
          </div>
          <a mat-flat-button class="wide" routerLink="/login">{{ 'common.actions.signIn' | transloco }}</a>
        } @else if (!linkIsComplete()) {
          <div class="status status-warning" role="alert">
            <mat-icon aria-hidden="true">link_off</mat-icon>
            <p>{{ 'password.reset.incompleteLink' | transloco }}</p>
          </div>
          <a mat-flat-button class="wide" routerLink="/forgot-password">{{ 'password.reset.newRequest' | transloco }}</a>
        } @else {
          <p class="lead">{{ 'password.reset.intro' | transloco }}</p>
          <form novalidate (submit)="onSubmit($event)">
            <!-- The hint runs to two lines: the field grows to hold it. -->
            <mat-form-field appearance="outline" subscriptSizing="dynamic">
              <mat-label>{{ 'password.fields.new' | transloco }}</mat-label>
              <mat-icon matPrefix>lock_outline</mat-icon>
              <input
                matInput
                autocomplete="new-password"
                [type]="toggle.inputType()"
                [formField]="form.new_password"
                [appFieldErrorState]="form.new_password"
              />
              <app-password-toggle matSuffix #toggle />
              <mat-hint>{{ 'password.hint' | transloco }}</mat-hint>
              <mat-error>{{ fieldError(form.new_password) }}</mat-error>
            </mat-form-field>
            <mat-form-field appearance="outline" class="confirmation">
              <mat-label>{{ 'password.fields.confirm' | transloco }}</mat-label>
              <mat-icon matPrefix>lock_outline</mat-icon>
              <input
                matInput
                autocomplete="new-password"
                [type]="toggle.inputType()"
                [formField]="form.confirmation"
                [appFieldErrorState]="form.confirmation"
              />
              <mat-error>{{ fieldError(form.confirmation) }}</mat-error>
            </mat-form-field>
            <app-form-alert [form]="form" />
            <app-submit-button class="submit" [busy]="form().submitting()">{{ 'password.reset.submit' | transloco }}</app-submit-button>
          </form>
          <div class="back">
            <a routerLink="/login">{{ 'password.backToLogin' | transloco }}</a>
          </div>
        }
      </mat-card>
    </main>
  `,
})
export class ResetPassword {
  private readonly auth = inject(AuthService);

  /** From the e-mailed link's query; either may be missing when the link was cut short. */
  readonly uid = input<string>();
  readonly token = input<string>();
  readonly linkIsComplete = computed(() => !!this.uid() && !!this.token());

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;

  protected readonly model = signal({ new_password: '', confirmation: '' });
  protected readonly form = form(this.model, (path) => newPasswordRules(path.new_password, path.confirmation));
  protected readonly fieldError = fieldError;
  protected readonly done = signal(false);

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const changed = await submitForm(
      this.form,
      () => this.auth.confirmPasswordReset(this.uid() ?? '', this.token() ?? '', this.model().new_password),
      { context: 'password.reset.error' },
    );
    if (changed) {
      this.done.set(true);
    }
  }
}
