import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { MedicalRecord, MedicalRecordBody, medicalRecordBody } from '../../../records/medical-record';
import { MedicalRecordService, medicalRecordUrl } from '../../../records/medical-record.service';

export interface MedicalRecordFormData {
  id: number;
}

/** Every refusal of one of the three texts shows under it. */
const ERROR_FIELDS = ['allergies', 'medical_history', 'observations'] as const;

/**
 * Edits the three texts of one patient's record. It closes with true only
 * after a save; closing it otherwise gives nothing, so the list stays as it is.
 */
@Component({
  selector: 'app-medical-record-form',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    mat-form-field {
      width: 100%;
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'medicalRecords.dialogTitle' | transloco: { patient: patientName() } }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>

      <mat-dialog-content>
        @if (!opening.ready()) {
          <app-record-opening [opening]="opening" />
        } @else {
          <mat-form-field appearance="outline" class="allergies">
            <mat-label>{{ 'medicalRecords.allergies' | transloco }}</mat-label>
            <textarea matInput rows="3" [formField]="form.allergies" [appFieldErrorState]="form.allergies"></textarea>
            <mat-error>{{ fieldError(form.allergies) }}</mat-error>
          </mat-form-field>
          <mat-form-field appearance="outline" class="history">
            <mat-label>{{ 'medicalRecords.history' | transloco }}</mat-label>
            <textarea matInput rows="4" [formField]="form.medical_history" [appFieldErrorState]="form.medical_history"></textarea>
            <mat-error>{{ fieldError(form.medical_history) }}</mat-error>
          </mat-form-field>
          <mat-form-field appearance="outline" class="observations">
            <mat-label>{{ 'medicalRecords.observations' | transloco }}</mat-label>
            <textarea matInput rows="4" [formField]="form.observations" [appFieldErrorState]="form.observations"></textarea>
            <mat-error>{{ fieldError(form.observations) }}</mat-error>
          </mat-form-field>
          <app-form-alert [form]="form" />
        }
      </mat-dialog-content>

      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <!-- Only over a record read in full: never empty texts over the stored ones. -->
        @if (opening.ready()) {
          <app-submit-button class="save" [busy]="form().submitting()">{{ 'common.actions.save' | transloco }}</app-submit-button>
        }
      </mat-dialog-actions>
    </form>
  `,
})
export class MedicalRecordForm {
  private readonly dialogRef = inject<MatDialogRef<MedicalRecordForm, boolean>>(MatDialogRef);
  private readonly recordService = inject(MedicalRecordService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly id = inject<MedicalRecordFormData>(MAT_DIALOG_DATA).id;

  protected readonly model = signal<MedicalRecordBody>({ allergies: '', medical_history: '', observations: '' });
  protected readonly form = form(this.model);

  readonly opening = openRecord<MedicalRecord>({
    read: () => medicalRecordUrl(this.id),
    fill: (record) => this.model.set(medicalRecordBody(record)),
  });
  protected readonly patientName = computed(() => this.opening.value()?.patient_display ?? '');
  protected readonly fieldError = fieldError;

  protected close(): void {
    this.dialogRef.close();
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      // The texts as typed, outer blanks included.
      () => this.recordService.update(this.id, medicalRecordBody(this.model())),
      { context: 'medicalRecords.saveError', errorFields: ERROR_FIELDS },
    );
    if (saved) {
      this.successNotifier.show(translate('medicalRecords.saved'));
      this.dialogRef.close(true);
    }
  }
}
