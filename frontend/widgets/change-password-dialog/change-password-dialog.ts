import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { FieldErrorState } from '../../core/forms/field-error-state';
import { FormAlert } from '../../core/forms/form-alert';
import { newPasswordRules } from '../../core/forms/password-rules';
import { PasswordToggle } from '../../core/forms/password-toggle';
import { SubmitButton } from '../../core/forms/submit-button';
import { fieldError, submitForm } from '../../core/forms/submit-form';
import { SuccessNotifier } from '../../core/forms/success-notifier';
import { AuthService } from '../../core/session/auth.service';

interface ChangePasswordModel {
  current_password: string;
  new_password: string;
  confirmation: string;
}

/**
 * Changes the signed-in user's own password. The server signs the other
 * sessions out and answers new tokens, which the session keeps, so this
 * window stays signed in.
 */
@Component({
  selector: 'app-change-password-dialog',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PasswordToggle,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    form {
      display: flex;
      flex-direction: column;
    }

    mat-form-field {
      width: 100%;
    }

    /* Room for an error line above the next field's floating label. */
    mat-form-field + mat-form-field {
      margin-top: var(--space-2);
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'password.change.title' | transloco }}</h2>
        <button mat-icon-button type="button" [mat-dialog-close]="undefined" [attr.aria-label]="'common.actions.close' | transloco">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <mat-form-field appearance="outline">
          <mat-label>{{ 'password.fields.current' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="current-password"
            [type]="toggle.inputType()"
            [formField]="form.current_password"
            [appFieldErrorState]="form.current_password"
          />
          <app-password-toggle matSuffix #toggle />
          <mat-error>{{ fieldError(form.current_password) }}</mat-error>
        </mat-form-field>
        <!-- The hint runs to two lines: the field grows to hold it. -->
        <mat-form-field appearance="outline" subscriptSizing="dynamic">
          <mat-label>{{ 'password.fields.new' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="new-password"
            [type]="toggle.inputType()"
            [formField]="form.new_password"
            [appFieldErrorState]="form.new_password"
          />
          <mat-hint>{{ 'password.hint' | transloco }}</mat-hint>
          <mat-error>{{ fieldError(form.new_password) }}</mat-error>
        </mat-form-field>
        <mat-form-field appearance="outline" class="confirmation">
          <mat-label>{{ 'password.fields.confirm' | transloco }}</mat-label>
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
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" [mat-dialog-close]="undefined">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="form().submitting()">{{ 'common.actions.save' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class ChangePasswordDialog {
  private readonly auth = inject(AuthService);
  private readonly dialogRef = inject<MatDialogRef<ChangePasswordDialog, boolean>>(MatDialogRef);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<ChangePasswordModel>({ current_password: '', new_password: '', confirmation: '' });
  protected readonly form = form(this.model, (path) => {
    required(path.current_password, { message: translate('password.validation.currentRequired') });
    newPasswordRules(path.new_password, path.confirmation);
  });
  protected readonly fieldError = fieldError;

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      () => {
        const { current_password, new_password } = this.model();
        return this.auth.changePassword(current_password, new_password);
      },
      { context: 'password.change.error' },
    );
    if (saved) {
      this.successNotifier.show(translate('password.change.saved'));
      this.dialogRef.close(true);
    }
  }
}
