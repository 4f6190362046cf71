import { ChangeDetectionStrategy, Component, WritableSignal, computed, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { closeAsButton } from '../../../core/dialogs/close-as-button';
import { recordDialog } from '../../../core/dialogs/record-dialog';
import { RecordOpeningState } from '../../../core/dialogs/record-opening';
import { AccountFields, accountRules } from '../../../core/forms/account-fields';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { PhotoPicker } from '../../../core/photos/photo-picker';
import { PhotoTargets } from '../../../core/photos/photo.service';
import { activeDepartmentChoices } from '../../../records/department';
import {
  Doctor,
  DoctorModel,
  doctorCreateBody,
  doctorDisplayName,
  doctorModel,
  doctorProfileBody,
  doctorUrl,
  emptyDoctorModel,
} from '../../../records/doctor';
import { DoctorService } from '../../data/doctor.service';

/** Opened without data it creates an account and its profile; with `{id}` (the profile's) it edits the profile. */
export type DoctorFormData = { id: number | string } | null | undefined;

const DOCTOR_ERROR_FIELDS = [
  'username',
  'email',
  'first_name',
  'last_name',
  'password',
  'department',
  'professional_number',
  'specialty',
  'phone',
] as const;

@Component({
  selector: 'app-doctor-form',
  imports: [
    AccountFields,
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    PhotoPicker,
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './doctor-form.html',
  styleUrl: './doctor-form.scss',
})
export class DoctorForm {
  private readonly dialogRef = inject<MatDialogRef<DoctorForm, boolean>>(MatDialogRef);
  private readonly doctorService = inject(DoctorService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<DoctorModel>(emptyDoctorModel());
  private readonly data = inject<DoctorFormData>(MAT_DIALOG_DATA);
  private readonly flow = recordDialog<Doctor>({
    id: this.data?.id === undefined || this.data?.id === null ? null : Number(this.data.id),
    address: doctorUrl,
    fill: (doctor) => this.model.set(doctorModel(doctor)),
    // The photo belongs to the account, not to the profile.
    photoAddress: (doctor) => PhotoTargets.staff(doctor.user.id),
    model: this.model as WritableSignal<object>,
  });
  readonly opening = this.flow.opening;
  protected readonly record = this.flow.record;
  protected readonly editing = this.flow.editing;
  protected readonly photoChange = this.flow.photoChange;

  protected readonly form = form(this.model, (path) => {
    accountRules(path, () => !this.editing());
    required(path.professional_number, { message: translate('doctors.professionalNumberRequired') });
    required(path.specialty, { message: translate('doctors.specialtyRequired') });
  });

  protected readonly departments = activeDepartmentChoices();
  protected readonly fullName = computed(() => `${this.model().first_name} ${this.model().last_name}`.trim());
  protected readonly heading = computed(() => {
    const doctor = this.record();
    return doctor ? doctorDisplayName(doctor) : '';
  });
  protected readonly fieldError = fieldError;

  constructor() {
    closeAsButton(this.dialogRef, () => this.close());
  }

  protected close(): void {
    this.dialogRef.close(this.editing());
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      async () => {
        const model = this.model();
        await this.flow.save((id) =>
          id === null ? this.doctorService.create(doctorCreateBody(model)) : this.doctorService.update(id, doctorProfileBody(model)),
        );
        this.successNotifier.show(translate('doctors.saved'));
      },
      { context: 'doctors.saveError', errorFields: DOCTOR_ERROR_FIELDS },
    );
    if (saved) {
      this.dialogRef.close(true);
    }
  }
}
