import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FormField, form, required, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { DateText } from '../../../core/dates/date-text';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { Department, activeDepartmentsRequest } from '../../../records/department';
import { Doctor, activeDoctorsRequest, doctorLabel } from '../../../records/doctor';
import {
  Appointment,
  AppointmentModel,
  appointmentBody,
  appointmentModel,
  emptyAppointmentModel,
  walkInBody,
} from '../../../records/appointment';
import { AppointmentService, appointmentUrl } from '../../../records/appointment.service';
import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';

/**
 * Opened without data it books an appointment, with `{id}` it edits that
 * one, with `{walkIn: true}` it registers a patient who came without one.
 */
export type AppointmentFormData = { id: number } | { walkIn: true } | null | undefined;

/**
 * What the dialog closes with: the created appointment after a booking or a
 * walk-in (the list then offers its slip or ticket); true after an edit or
 * whenever an edit dialog closes; false when nothing was created.
 */
export type AppointmentFormResult = Appointment | boolean | undefined;

/** The fields with an error line; a refused department only turns its select red. */
const ERROR_FIELDS = ['patient', 'doctor', 'date', 'time', 'reason', 'department'] as const;

@Component({
  selector: 'app-appointment-form',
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
    PatientPicker,
    PickerLimits,
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './appointment-form.html',
  styleUrl: './appointment-form.scss',
})
export class AppointmentForm {
  private readonly dialogRef = inject<MatDialogRef<AppointmentForm, AppointmentFormResult>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly appointmentService = inject(AppointmentService);
  private readonly successNotifier = inject(SuccessNotifier);

  private readonly data = inject<AppointmentFormData>(MAT_DIALOG_DATA);
  /** The mode is fixed when the dialog opens. */
  protected readonly editId = this.data && 'id' in this.data ? this.data.id : null;
  protected readonly walkIn = !!this.data && 'walkIn' in this.data && this.data.walkIn === true;
  protected readonly title = this.walkIn ? 'appointments.walkIn' : this.editId !== null ? 'appointments.edit' : 'appointments.new';

  protected readonly model = signal<AppointmentModel>(emptyAppointmentModel());
  /** The text in the patient picker: the stored patient's display in edit mode. */
  protected readonly patientDisplay = signal('');

  readonly opening = openRecord<Appointment>({
    read: () => (this.editId === null ? undefined : appointmentUrl(this.editId)),
    fill: (appointment) => {
      this.model.set(appointmentModel(appointment));
      this.patientDisplay.set(appointment.patient_display);
    },
  });

  protected readonly form = form(this.model, (path) => {
    required(path.patient, { message: translate('common.validation.patientRequired') });
    const doctorOrDepartment = translate('appointments.doctorOrDepartmentRequired');
    validate(path.doctor, ({ value, valueOf }) =>
      value() === null && valueOf(path.department) === null ? { kind: 'required', message: doctorOrDepartment } : undefined,
    );
    // A walk-in is checked in now: it has no day or time to give.
    required(path.date, { message: translate('common.validation.dateRequired'), when: () => !this.walkIn });
    required(path.time, { message: translate('common.validation.timeRequired'), when: () => !this.walkIn });
    refuseLongerThan(path.reason, 255, translate('common.validation.max255'));
  });

  readonly departmentsResource = apiResource(activeDepartmentsRequest, { defaultValue: emptyPage<Department>() });
  /** The department alone: typing in another field must not ask for the doctors again. */
  private readonly department = computed(() => this.model().department);
  /** Asked again for each department chosen: only its doctors are offered. */
  readonly doctorsResource = apiResource(() => activeDoctorsRequest(this.department()), {
    defaultValue: emptyPage<Doctor>(),
  });
  protected readonly departments = computed(() => this.departmentsResource.value().results);
  protected readonly doctors = computed(() => this.doctorsResource.value().results);
  protected readonly hasDepartment = computed(() => this.department() !== null);
  protected readonly showDepartmentHint = computed(() => this.model().department !== null && this.model().doctor === null);

  /** The calendar's first day; an earlier day kept by an overdue appointment still saves. */
  protected readonly today = new Date();
  protected readonly doctorLabel = doctorLabel;

  protected readonly fieldError = fieldError;

  /** A department chosen by the user, "—" included: the doctor chosen before may not work there. */
  protected onDepartmentChosen(): void {
    this.form.doctor().value.set(null);
  }

  protected close(): void {
    this.dialogRef.close(this.editId !== null);
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host, this.form.patient);
    let created: Appointment | null = null;
    const saved = await submitForm(
      this.form,
      async () => {
        const model = this.model();
        if (this.walkIn) {
          created = await firstValueFrom(this.appointmentService.walkIn(walkInBody(model)));
        } else if (this.editId !== null) {
          await firstValueFrom(this.appointmentService.update(this.editId, appointmentBody(model)));
          this.successNotifier.show(translate('appointments.saved'));
        } else {
          created = await firstValueFrom(this.appointmentService.create(appointmentBody(model)));
        }
      },
      { context: 'appointments.saveError', errorFields: ERROR_FIELDS },
    );
    if (saved) {
      this.dialogRef.close(created ?? true);
    }
  }
}
