import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { newPasswordRules } from '../../../core/forms/password-rules';
import { PasswordToggle } from '../../../core/forms/password-toggle';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { StaffService } from '../../data/staff.service';

export interface StaffPasswordData {
  id: number;
  name: string;
}

/** An administrator sets a colleague's new password; the list is not reloaded afterwards. */
@Component({
  selector: 'app-staff-password-dialog',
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
    mat-form-field {
      width: 100%;
    }
    .intro {
      margin: 0 0 var(--space-4);
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'password.adminReset.title' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" mat-dialog-close>
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="intro">{{ 'password.adminReset.intro' | transloco: { name: data.name } }}</p>
        <mat-form-field appearance="outline" class="new-password">
          <mat-label>{{ 'password.fields.new' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="new-password"
            [type]="toggle.inputType()"
            [formField]="form.newPassword"
            [appFieldErrorState]="form.newPassword"
          />
          <app-password-toggle matSuffix #toggle />
          <mat-hint>{{ 'password.hint' | transloco }}</mat-hint>
          <mat-error>{{ fieldError(form.newPassword) }}</mat-error>
        </mat-form-field>
        <mat-form-field appearance="outline" class="confirm-password">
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
        <button mat-button type="button" class="cancel" mat-dialog-close>{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="form().submitting()">{{ 'password.adminReset.submit' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class StaffPasswordDialog {
  protected readonly data = inject<StaffPasswordData>(MAT_DIALOG_DATA);
  private readonly dialogRef = inject<MatDialogRef<StaffPasswordDialog>>(MatDialogRef);
  private readonly staffService = inject(StaffService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal({ newPassword: '', confirmation: '' });
  protected readonly form = form(this.model, (path) => newPasswordRules(path.newPassword, path.confirmation));
  protected readonly fieldError = fieldError;

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const done = await submitForm(this.form, () => this.staffService.resetPassword(this.data.id, this.model().newPassword), {
      context: 'password.adminReset.error',
    });
    if (done) {
      this.successNotifier.show(translate('password.adminReset.saved', { name: this.data.name }));
      this.dialogRef.close();
    }
  }
}
