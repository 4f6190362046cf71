import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FormField, disabled, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { RecordOpeningState } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { fieldError } from '../../../core/forms/submit-form';
import { BusyButton } from '../../../core/lists/busy-actions';
import {
  CONSULTATION_STATUS_LABELS,
  Consultation,
  ConsultationModel,
  canComplete,
  consultationBody,
  consultationModel,
  emptyConsultationModel,
  isConsultationLocked,
} from '../../../records/consultation';
import { ConsultationService, consultationUrl } from '../../../records/consultation.service';
import { ClinicalDialogActions, ClinicalDialogHeader, ClinicalDoctorField, ClinicalEditor, LockedBanner } from '../clinical-record/clinical-record';
import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';

/** Opened without data it writes a new consultation; with `{id}` it edits that one. */
export type ConsultationFormData = { id: number } | null | undefined;

/** The fields with an error line; a refused time or follow-up tick shows in the alert line. */
const ERROR_FIELDS = ['patient', 'doctor', 'date', 'chief_complaint', 'diagnosis', 'treatment_plan'] as const;

/**
 * Writes a consultation, then edits it in the same dialog; marks it completed
 * and finalizes it. It closes with true whenever a consultation exists.
 */
@Component({
  selector: 'app-consultation-form',
  imports: [
    BusyButton,
    ClinicalDialogActions,
    ClinicalDialogHeader,
    ClinicalDoctorField,
    DateText,
    FieldErrorState,
    FormAlert,
    FormField,
    LockedBanner,
    MatButtonModule,
    MatCheckboxModule,
    MatDatepickerModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    PatientPicker,
    RecordOpeningState,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './consultation-form.html',
  styleUrl: '../clinical-record/clinical-form.scss',
})
export class ConsultationForm {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly consultationService = inject(ConsultationService);

  protected readonly model = signal<ConsultationModel>(emptyConsultationModel());
  /** The text in the patient picker: the stored patient's display in edit mode. */
  protected readonly patientDisplay = signal('');

  readonly editor = new ClinicalEditor<Consultation, ConsultationModel>({
    editId: inject<ConsultationFormData>(MAT_DIALOG_DATA)?.id ?? null,
    url: consultationUrl,
    model: this.model,
    toModel: consultationModel,
    withDoctor: (model, doctor) => ({ ...model, doctor }),
    filled: (consultation) => this.patientDisplay.set(consultation.patient_display),
    isLocked: (status) => isConsultationLocked(status as Consultation['status']),
  });

  protected readonly form = form(this.model, (path) => {
    disabled(path, () => this.editor.isLocked());
    required(path.patient, { message: translate('common.validation.patientRequired') });
    required(path.doctor, { message: translate('common.validation.doctorRequired') });
    required(path.date, { message: translate('common.validation.dateRequired') });
    required(path.time, { message: translate('common.validation.timeRequired') });
  });

  protected readonly statusLabels = CONSULTATION_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly canComplete = computed(() => canComplete(this.model()));
  protected readonly fieldError = fieldError;

  private persist(): Promise<Consultation | boolean> {
    focusFirstInvalid(this.host, this.form.patient);
    return this.editor.save(
      this.form,
      this.consultationService,
      () => consultationBody(this.model(), this.editor.record()?.appointment ?? null),
      { context: 'consultations.saveError', errorFields: ERROR_FIELDS },
    );
  }

  protected onSubmit(event: Event): void {
    event.preventDefault();
    void this.editor.submit(() => this.persist(), 'consultations');
  }

  /** Only the status goes; what was typed since the last save is saved first. */
  protected markCompleted(): void {
    this.editor.changeStatus('completed', (id) => this.consultationService.setStatus(id, 'completed'), undefined, () => this.persist());
  }

  protected finalize(): void {
    this.editor.changeStatus(
      'validated',
      (id) => this.consultationService.setStatus(id, 'validated'),
      translate('consultations.confirmFinalize'),
      () => this.persist(),
    );
  }

  protected close(): void {
    this.editor.close();
  }
}
