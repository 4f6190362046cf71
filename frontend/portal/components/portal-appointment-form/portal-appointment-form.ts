import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatDialog, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { Observable } from 'rxjs';

import { DateText } from '../../../core/dates/date-text';
import { toIsoDate } from '../../../core/dates/iso-date';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { Doctor, activeDoctorsRequest, doctorLabel } from '../../../records/doctor';
import { PortalBookingModel, emptyBookingModel } from '../../data/portal-appointment';
import { PortalAppointmentService } from '../../data/portal-appointment.service';

/** The fields with an error line: a refusal naming one of them shows under it. */
const ERROR_FIELDS = ['doctor', 'date', 'time', 'reason'] as const;

/**
 * A patient asks for an appointment with a doctor of the clinic. Closes with
 * true once the request is sent, else with nothing.
 */
@Component({
  selector: 'app-portal-appointment-form',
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
    PickerLimits,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .doctor,
    .reason {
      width: 100%;
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'portal.appointments.newTitle' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>

      <mat-dialog-content>
        <mat-form-field appearance="outline" class="doctor">
          <mat-label>{{ 'common.fields.doctor' | transloco }}</mat-label>
          <mat-select class="doctor-select" [formField]="form.doctor">
            @for (doctor of doctors(); track doctor.id) {
              <mat-option [value]="doctor.id">{{ doctorLabel(doctor) }}</mat-option>
            }
          </mat-select>
          <mat-error>{{ fieldError(form.doctor, 'common.validation.invalidDoctor') }}</mat-error>
        </mat-form-field>

        <div class="field-row">
          <mat-form-field appearance="outline" class="date">
            <mat-label>{{ 'common.fields.date' | transloco }}</mat-label>
            <input
              matInput
              autocomplete="off"
              [matDatepicker]="datePicker"
              [pickerMin]="today"
              [formField]="form.date"
              [appFieldErrorState]="form.date"
            />
            <mat-datepicker-toggle matIconSuffix [for]="datePicker" />
            <mat-datepicker #datePicker />
            <mat-error>{{ fieldError(form.date, 'common.invalidDate') }}</mat-error>
          </mat-form-field>
          <mat-form-field appearance="outline" class="time">
            <mat-label>{{ 'common.fields.time' | transloco }}</mat-label>
            <input matInput type="time" [formField]="form.time" [appFieldErrorState]="form.time" />
            <mat-error>{{ fieldError(form.time, 'common.validation.invalidTime') }}</mat-error>
          </mat-form-field>
        </div>

        <mat-form-field appearance="outline" class="reason">
          <mat-label>{{ 'common.fields.reasonOptional' | transloco }}</mat-label>
          <textarea matInput rows="3" [formField]="form.reason" [appFieldErrorState]="form.reason"></textarea>
          <mat-error>{{ fieldError(form.reason, 'common.validation.invalidReason') }}</mat-error>
        </mat-form-field>

        <app-form-alert [form]="form" />
      </mat-dialog-content>

      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="form().submitting()">{{ 'common.actions.confirm' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class PortalAppointmentForm {
  private readonly dialogRef = inject<MatDialogRef<PortalAppointmentForm, boolean>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly portalAppointmentService = inject(PortalAppointmentService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<PortalBookingModel>(emptyBookingModel());
  protected readonly form = form(this.model, (path) => {
    required(path.doctor, { message: translate('common.validation.doctorRequired') });
    required(path.date, { message: translate('common.validation.dateRequired') });
    required(path.time, { message: translate('common.validation.timeRequired') });
    refuseLongerThan(path.reason, 255, translate('common.validation.max255'));
  });

  /** Only doctors who still receive patients can be booked. */
  readonly doctorsResource = apiResource(() => activeDoctorsRequest(null), { defaultValue: emptyPage<Doctor>() });
  protected readonly doctors = computed(() => this.doctorsResource.value().results);
  protected readonly doctorLabel = doctorLabel;

  /** The calendar's first day; an earlier hour of today still goes to the server, which decides. */
  protected readonly today = new Date();
  protected readonly fieldError = fieldError;

  protected close(): void {
    this.dialogRef.close();
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host);
    const sent = await submitForm(
      this.form,
      () => {
        const model = this.model();
        return this.portalAppointmentService.create({
          doctor: model.doctor!,
          date: toIsoDate(model.date!),
          time: model.time,
          reason: model.reason,
        });
      },
      { context: 'portal.appointments.bookError', errorFields: ERROR_FIELDS },
    );
    if (sent) {
      this.successNotifier.show(translate('portal.appointments.requested'));
      this.dialogRef.close(true);
    }
  }
}

/** Opens the booking dialog on its first field; resolves to true once an appointment was asked for. */
export function openBookingDialog(dialog: MatDialog): Observable<boolean | undefined> {
  return dialog
    .open<PortalAppointmentForm, undefined, boolean>(PortalAppointmentForm, {
      width: '600px',
      maxWidth: '95vw',
      autoFocus: '.doctor-select',
    })
    .afterClosed();
}
