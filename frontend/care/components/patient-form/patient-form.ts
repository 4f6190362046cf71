import { ChangeDetectionStrategy, Component, WritableSignal, computed, inject, signal } from '@angular/core';
import { FormField, email, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { closeAsButton } from '../../../core/dialogs/close-as-button';
import { recordDialog } from '../../../core/dialogs/record-dialog';
import { RecordOpeningState } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { FormFailure, dateFieldError, fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { PhotoPicker } from '../../../core/photos/photo-picker';
import { PhotoTargets } from '../../../core/photos/photo.service';
import {
  BLOOD_TYPES,
  BLOOD_TYPE_LABELS,
  GENDERS,
  GENDER_LABELS,
  Patient,
  PatientModel,
  emptyPatientModel,
  patientBody,
  patientModel,
} from '../../../records/patient';
import { PatientService, patientUrl } from '../../../records/patient.service';

/** The fields with an error line; a refusal of the blood type, say, shows in the alert line. */
const PATIENT_ERROR_FIELDS = ['first_name', 'last_name', 'phone', 'email', 'date_of_birth', 'gender', 'national_id'] as const;

/** Opened without data it creates a patient; with `{id}` it edits that one. */
export type PatientFormData = { id: number } | null | undefined;

/** The conflict check compares addresses the way the server does: without outer blanks or case. */
function comparable(address: string): string {
  return address.trim().toLowerCase();
}

/**
 * Creates then edits a patient in one dialog: after the first save it edits
 * the saved patient, so a second save never creates a second one. It closes
 * with true whenever a patient was saved, so the list reloads.
 */
@Component({
  selector: 'app-patient-form',
  imports: [
    DateText,
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDatepickerModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    PhotoPicker,
    PickerLimits,
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './patient-form.html',
  styleUrl: './patient-form.scss',
})
export class PatientForm {
  private readonly dialogRef = inject<MatDialogRef<PatientForm, boolean>>(MatDialogRef);
  private readonly patientService = inject(PatientService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<PatientModel>(emptyPatientModel());
  protected readonly consent = signal(false);

  /** Creates, then edits what it saved; the photo follows the record, with the consent. */
  private readonly flow = recordDialog<Patient>({
    id: inject<PatientFormData>(MAT_DIALOG_DATA)?.id ?? null,
    address: patientUrl,
    fill: (patient) => {
      this.model.set(patientModel(patient));
      this.conflictEmail.set(patient.portal_email_conflict ? comparable(patient.email) : null);
    },
    photoAddress: (patient) => PhotoTargets.patient(patient.id),
    model: this.model as WritableSignal<object>,
    // The consent tick is a value of the form too: changing it drops "tick the consent".
    alsoWatch: () => this.consent(),
  });
  readonly opening = this.flow.opening;
  protected readonly record = this.flow.record;
  protected readonly editing = this.flow.editing;
  protected readonly photoChange = this.flow.photoChange;

  protected readonly form = form(this.model, (path) => {
    required(path.first_name, { message: translate('common.validation.firstNameRequired') });
    required(path.last_name, { message: translate('common.validation.lastNameRequired') });
    required(path.phone, { message: translate('common.validation.phoneRequired') });
    required(path.date_of_birth, { message: translate('common.validation.dateOfBirthRequired') });
    required(path.gender, { message: translate('patients.genderRequired') });
    email(path.email, { message: translate('common.validation.emailInvalid') });
  });

  /** The address the server reported as another account's, trimmed and lower-cased. */
  private readonly conflictEmail = signal<string | null>(null);
  protected readonly showConflict = computed(() => {
    const conflict = this.conflictEmail();
    return conflict !== null && conflict === comparable(this.model().email);
  });

  protected readonly genders = GENDERS;
  protected readonly genderLabels = GENDER_LABELS;
  protected readonly bloodTypes = BLOOD_TYPES;
  protected readonly bloodTypeLabels = BLOOD_TYPE_LABELS;
  protected readonly today = new Date();
  protected readonly fullName = computed(() => `${this.model().first_name} ${this.model().last_name}`.trim());
  protected readonly fieldError = fieldError;
  protected readonly dateFieldError = dateFieldError;

  constructor() {
    closeAsButton(this.dialogRef, () => this.close());
  }

  protected close(): void {
    this.dialogRef.close(this.editing());
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    let conflict = false;
    const saved = await submitForm(
      this.form,
      async () => {
        if (this.photoChange() instanceof File && !this.consent()) {
          throw new FormFailure(translate('photo.consentRequired'));
        }
        const body = patientBody(this.model());
        const { record: answer, photoSent } = await this.flow.save(
          (id) => (id === null ? this.patientService.create(body) : this.patientService.update(id, body)),
          { consent: 'true' },
        );
        if (photoSent) {
          this.consent.set(false);
        }

        this.successNotifier.show(translate('patients.saved'));
        if (answer.portal_email_conflict) {
          this.conflictEmail.set(comparable(answer.email));
          conflict = true;
        }
      },
      { context: 'patients.saveError', errorFields: PATIENT_ERROR_FIELDS },
    );
    if (saved && !conflict) {
      this.dialogRef.close(true);
    }
  }
}
