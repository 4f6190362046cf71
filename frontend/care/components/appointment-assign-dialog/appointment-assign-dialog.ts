import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { Doctor, activeDoctorsRequest, doctorLabel } from '../../../records/doctor';
import { Appointment } from '../../../records/appointment';
import { AppointmentService } from '../../../records/appointment.service';

/**
 * Gives an appointment to a doctor of its department, or hands it back to
 * the department's queue. Closes with the server's updated appointment, or
 * with nothing when the user leaves.
 */
@Component({
  selector: 'app-appointment-assign-dialog',
  imports: [MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatSelectModule, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .summary {
      margin: 0 0 var(--space-4);
      font-weight: var(--font-weight-medium);
    }

    mat-form-field {
      width: 100%;
    }

    .error {
      margin: 0 0 var(--space-3);
      color: var(--color-error);
      font-size: 0.875rem;
    }
  `,
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'appointments.assignTitle' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" mat-dialog-close>
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="summary">{{ summary }}</p>
        <mat-form-field appearance="outline" class="doctor">
          <mat-label>{{ 'common.fields.doctor' | transloco }}</mat-label>
          <mat-select [value]="chosen()" [canSelectNullableOptions]="true" (selectionChange)="chosen.set($event.value)">
            @if (appointment.department !== null) {
              <mat-option [value]="null">
                {{ 'appointments.returnToDepartment' | transloco: { department: appointment.department_display ?? '' } }}
              </mat-option>
            }
            @for (doctor of doctors(); track doctor.id) {
              <mat-option [value]="doctor.id">{{ doctorLabel(doctor) }}</mat-option>
            }
          </mat-select>
        </mat-form-field>
        @if (error(); as message) {
          <p class="error" role="alert">{{ message }}</p>
        }
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" mat-dialog-close>{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="assign" [busy]="saving()" [disabled]="unchanged()">
          {{ 'appointments.assignConfirm' | transloco }}
        </app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class AppointmentAssignDialog {
  private readonly dialogRef = inject<MatDialogRef<AppointmentAssignDialog, Appointment>>(MatDialogRef);
  private readonly appointmentService = inject(AppointmentService);

  protected readonly appointment = inject<Appointment>(MAT_DIALOG_DATA);
  protected readonly summary = [this.appointment.patient_display, this.appointment.date, this.appointment.time].join(' · ');

  /** The doctor chosen: null is the department's queue, where an unassigned appointment starts. */
  protected readonly chosen = signal<number | null>(this.appointment.doctor);
  protected readonly saving = signal(false);
  protected readonly error = signal<string | null>(null);
  /** Nothing to send while the choice is the appointment's own doctor, or its own lack of one. */
  protected readonly unchanged = computed(() => this.chosen() === this.appointment.doctor);

  readonly doctorsResource = apiResource(() => activeDoctorsRequest(this.appointment.department), {
    defaultValue: emptyPage<Doctor>(),
  });
  protected readonly doctors = computed(() => this.doctorsResource.value().results);
  protected readonly doctorLabel = doctorLabel;

  protected onSubmit(event: Event): void {
    event.preventDefault();
    if (this.saving() || this.unchanged()) {
      return;
    }
    this.error.set(null);
    this.saving.set(true);
    this.appointmentService.assign(this.appointment.id, this.chosen()).subscribe({
      next: (answer) => {
        this.saving.set(false);
        this.dialogRef.close(answer ?? undefined);
      },
      error: (failure: unknown) => {
        this.saving.set(false);
        this.error.set(toApiError(failure, translate('appointments.assignError')).message);
      },
    });
  }
}
