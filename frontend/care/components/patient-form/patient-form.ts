import { ChangeDetectionStrategy, Component, computed, effect, inject, signal, untracked } from '@angular/core';
import { FormField, email, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { PickerLimits } from '../../../core/dates/picker-limits';
import { closeAsButton } from '../../../core/dialogs/close-as-button';
import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { FormFailure, dateFieldError, fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { PhotoPicker } from '../../../core/photos/photo-picker';
import { PhotoChange, PhotoService, PhotoTargets } from '../../../core/photos/photo.service';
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
} from '../../data/patient';
import { PatientService, patientUrl } from '../../data/patient.service';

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
  private readonly photoService = inject(PhotoService);
  private readonly successNotifier = inject(SuccessNotifier);

  /** The patient being edited: none until a new one is first saved. */
  protected readonly patientId = signal<number | null>(inject<PatientFormData>(MAT_DIALOG_DATA)?.id ?? null);
  /** The record as last read or saved; its photo is what the picker shows as stored. */
  protected readonly record = signal<Patient | null>(null);
  protected readonly editing = computed(() => this.patientId() !== null);

  /** Which record to read, and a count that reads it again after its photo changed. */
  private readonly readId = signal(this.patientId());
  private readonly readAgain = signal(0);
  /** The first reading fills the form; later ones (after a photo change) only refresh the stored photo. */
  readonly opening = openRecord<Patient>({
    read: () => {
      this.readAgain();
      const id = this.readId();
      return id === null ? undefined : patientUrl(id);
    },
    fill: (patient) => {
      this.model.set(patientModel(patient));
      this.conflictEmail.set(patient.portal_email_conflict ? comparable(patient.email) : null);
    },
  });

  protected readonly model = signal<PatientModel>(emptyPatientModel());
  protected readonly form = form(this.model, (path) => {
    required(path.first_name, { message: translate('common.validation.firstNameRequired') });
    required(path.last_name, { message: translate('common.validation.lastNameRequired') });
    required(path.phone, { message: translate('common.validation.phoneRequired') });
    required(path.date_of_birth, { message: translate('common.validation.dateOfBirthRequired') });
    required(path.gender, { message: translate('patients.genderRequired') });
    email(path.email, { message: translate('common.validation.emailInvalid') });
  });

  protected readonly photoChange = signal<PhotoChange>(null);
  protected readonly consent = signal(false);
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
    effect(() => {
      const loaded = this.opening.value();
      if (loaded !== null) {
        untracked(() => this.record.set(loaded));
      }
    });

    // The photo and the consent tick are values of the form too: changing
    // them drops an error of the form as a whole ("tick the consent"), as
    // any field does, so that the next press sends again.
    let photoStateSeen = false;
    effect(() => {
      this.photoChange();
      this.consent();
      if (photoStateSeen) {
        untracked(() => this.model.update((model) => ({ ...model })));
      }
      photoStateSeen = true;
    });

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
        const photo = this.photoChange();
        if (photo instanceof File && !this.consent()) {
          throw new FormFailure(translate('photo.consentRequired'));
        }
        const body = patientBody(this.model());
        const id = this.patientId();
        const answer = await firstValueFrom(id === null ? this.patientService.create(body) : this.patientService.update(id, body));
        // From here on the dialog edits the saved patient, whatever happens to the photo.
        this.patientId.set(answer.id);
        this.record.set(answer);
        this.model.set(patientModel(answer));

        const photoFailure = await this.photoService.apply(PhotoTargets.patient(answer.id), photo, { consent: 'true' });
        if (photoFailure !== null) {
          throw new FormFailure(photoFailure);
        }
        if (photo !== null) {
          // Sent: a second save must not send it again; the record read again shows it as stored.
          this.photoChange.set(null);
          this.consent.set(false);
          this.readId.set(answer.id);
          this.readAgain.update((count) => count + 1);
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
