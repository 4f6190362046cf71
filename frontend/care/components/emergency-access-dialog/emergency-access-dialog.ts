import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, form, minLength, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { EmergencyAccessAnswer, EmergencyAccessRequest } from '../../../records/patient';
import { PatientService } from '../../../records/patient.service';

/** The shortest reason the clinic accepts for opening a record that is not the doctor's. */
export const EMERGENCY_REASON_MIN_LENGTH = 10;

/**
 * A doctor opens the record of a patient he or she does not treat, for 24
 * hours, giving a reason that the audit log keeps. Closes with the server's
 * answer on success, with nothing otherwise.
 */
@Component({
  selector: 'app-emergency-access-dialog',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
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
      // Room for the hint or error line above the next field's floating label.
      margin-bottom: var(--space-2);
    }

    .intro {
      margin: 0 0 var(--space-4);
      color: var(--color-text-secondary);
      font-size: 0.9375rem;
    }

    .confirm {
      --mat-button-filled-container-color: var(--color-warning);
      --mat-button-filled-label-text-color: #fff;
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'patients.emergency.title' | transloco }}</h2>
        <button mat-icon-button type="button" mat-dialog-close [attr.aria-label]="'common.actions.close' | transloco">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="intro">{{ 'patients.emergency.intro' | transloco }}</p>
        <mat-form-field appearance="outline">
          <mat-label>{{ 'patients.patientNumber' | transloco }}</mat-label>
          <input
            matInput
           
            autocomplete="off"
            [formField]="form.patient_number"
            [appFieldErrorState]="form.patient_number"
          />
          <mat-hint>{{ 'patients.emergency.numberHint' | transloco }}</mat-hint>
          <mat-error>{{ fieldError(form.patient_number) }}</mat-error>
        </mat-form-field>
        <mat-form-field appearance="outline">
          <mat-label>{{ 'patients.emergency.reason' | transloco }}</mat-label>
          <textarea matInput rows="3" [formField]="form.reason" [appFieldErrorState]="form.reason"></textarea>
          <mat-error>{{ fieldError(form.reason) }}</mat-error>
        </mat-form-field>
        <p class="app-note notice">
          <mat-icon aria-hidden="true">policy</mat-icon>
          <span>{{ 'patients.emergency.warning' | transloco }}</span>
        </p>
        <app-form-alert [form]="form" />
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" mat-dialog-close>{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="confirm" [busy]="form().submitting()">{{ 'patients.emergency.confirm' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class EmergencyAccessDialog {
  private readonly patientService = inject(PatientService);
  private readonly dialogRef = inject<MatDialogRef<EmergencyAccessDialog, EmergencyAccessAnswer>>(MatDialogRef);

  protected readonly model = signal<EmergencyAccessRequest>({ patient_number: '', reason: '' });
  protected readonly form = form(this.model, (path) => {
    required(path.patient_number, { message: translate('patients.emergency.numberRequired') });
    // Blanks count: the rule is about what the audit log will hold, as typed.
    const reasonMessage = translate('patients.emergency.reasonRequired', { count: EMERGENCY_REASON_MIN_LENGTH });
    required(path.reason, { message: reasonMessage });
    minLength(path.reason, EMERGENCY_REASON_MIN_LENGTH, { message: reasonMessage });
  });
  protected readonly fieldError = fieldError;

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    let answer: EmergencyAccessAnswer | undefined;
    const granted = await submitForm(
      this.form,
      async () => {
        answer = await firstValueFrom(this.patientService.requestEmergencyAccess(this.model()));
      },
      { context: 'patients.emergency.error', errorFields: ['patient_number', 'reason'] },
    );
    if (granted && answer) {
      this.dialogRef.close(answer);
    }
  }
}
