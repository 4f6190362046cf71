import { ChangeDetectionStrategy, Component, ElementRef, LOCALE_ID, computed, inject, signal } from '@angular/core';
import { FormField, applyEach, disabled, form, min, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordOpeningState } from '../../../core/dialogs/record-opening';
import { drawnInPieces } from '../../../core/display/drawn-in-pieces';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberTextPipe } from '../../../core/forms/number-text.pipe';
import { CellText } from '../../../core/lists/cell-text';
import { fieldError } from '../../../core/forms/submit-form';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyButton } from '../../../core/lists/busy-actions';
import { emptyPage } from '../../../core/lists/paged-list';
import { consultationOptionLabel } from '../../../records/clinical';
import { Consultation } from '../../../records/consultation';
import { patientConsultationsRequest } from '../../../records/consultation.service';
import { Patient } from '../../../records/patient';
import {
  PRESCRIPTION_STATUS_LABELS,
  Prescription,
  PrescriptionModel,
  blankLine,
  canDownloadPdfInForm,
  emptyPrescriptionModel,
  isPrescriptionLocked,
  prescriptionBody,
  prescriptionModel,
  withoutLine,
} from '../../../records/prescription';
import { PrescriptionService, prescriptionUrl } from '../../../records/prescription.service';
import { ClinicalDialogActions, ClinicalDialogHeader, ClinicalDoctorField, ClinicalEditor, LockedBanner } from '../clinical-record/clinical-record';
import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';
import { PrescriptionLine } from '../prescription-line/prescription-line';

/** Opened without data it writes a new prescription; with `{id}` it edits that one. */
export type PrescriptionFormData = { id: number } | null | undefined;

/**
 * The fields with an error line. A refusal naming the lines as a whole has
 * no place of its own and shows in the alert line.
 */
const ERROR_FIELDS = ['patient', 'doctor', 'consultation', 'notes'] as const;

/**
 * Writes a prescription and its medication lines, then edits it in the same
 * dialog; finalizes or cancels it and opens its PDF. It closes with true
 * whenever a prescription exists.
 */
@Component({
  selector: 'app-prescription-form',
  imports: [
    BusyButton,
    CellText,
    ClinicalDialogActions,
    ClinicalDialogHeader,
    ClinicalDoctorField,
    FieldErrorState,
    FormAlert,
    FormField,
    LockedBanner,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    NumberTextPipe,
    PatientPicker,
    PrescriptionLine,
    RecordOpeningState,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './prescription-form.html',
  styleUrls: ['../clinical-record/clinical-form.scss', './prescription-form.scss'],
})
export class PrescriptionForm {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly prescriptionService = inject(PrescriptionService);
  private readonly locale = inject(LOCALE_ID);

  protected readonly model = signal<PrescriptionModel>(emptyPrescriptionModel());
  protected readonly patientDisplay = signal('');
  /** The patient whose consultations the select offers: none until one is chosen or read. */
  protected readonly offeredPatient = signal<number | null>(null);

  readonly editor = new ClinicalEditor<Prescription, PrescriptionModel>({
    editId: inject<PrescriptionFormData>(MAT_DIALOG_DATA)?.id ?? null,
    url: prescriptionUrl,
    model: this.model,
    toModel: prescriptionModel,
    withDoctor: (model, doctor) => ({ ...model, doctor }),
    filled: (prescription) => {
      this.patientDisplay.set(prescription.patient_display);
      this.offeredPatient.set(prescription.patient);
      this.lines.restart();
    },
    isLocked: isPrescriptionLocked,
  });

  protected readonly form = form(this.model, (path) => {
    disabled(path, () => this.editor.isLocked());
    // The patient and the consultation of a stored prescription are fixed.
    disabled(path.consultation, () => this.editor.editing());
    required(path.patient, { message: translate('common.validation.patientRequired') });
    required(path.consultation, { message: translate('prescriptions.consultationRequired') });
    required(path.doctor, { message: translate('common.validation.doctorRequired') });
    applyEach(path.items, (line) => {
      required(line.medication_name, { message: translate('prescriptions.medicationRequired') });
      required(line.dosage, { message: translate('prescriptions.dosageRequired') });
      required(line.frequency, { message: translate('prescriptions.frequencyRequired') });
      required(line.duration, { message: translate('prescriptions.durationRequired') });
      required(line.quantity, { message: translate('prescriptions.quantityRequired') });
      min(line.quantity, 1, { message: translate('prescriptions.quantityMin') });
    });
  });

  /** The lines being written, a screenful first: forty lines of fields at once keep the dialog blank a long while. */
  protected readonly lines = drawnInPieces(() => [...this.form.items], { first: 4, step: 2 });

  /** The chosen patient's consultations, first page; a later patient's request replaces an earlier one. */
  readonly consultationsResource = apiResource(() => patientConsultationsRequest(this.offeredPatient()), {
    defaultValue: emptyPage<Consultation>(),
  });
  protected readonly consultations = computed(() => this.consultationsResource.value().results);

  protected readonly statusLabels = PRESCRIPTION_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly canDownloadPdf = computed(() =>
    canDownloadPdfInForm(this.editor.isSelfDoctor, this.editor.ownDoctorId, this.editor.record()),
  );
  protected readonly lockedMessage = computed(() =>
    this.editor.currentStatus() === 'cancelled' ? 'prescriptions.lockedCancelled' : 'prescriptions.lockedFinalized',
  );
  protected readonly lineCount = computed(() => this.model().items.length);
  protected readonly fieldError = fieldError;

  protected optionLabel(consultation: Consultation): string {
    return consultationOptionLabel(consultation, this.locale);
  }

  /** Whatever is typed is no longer the chosen patient: nothing of the old one stays. */
  protected onPatientTyping(): void {
    this.model.update((model) => ({ ...model, patient: null, consultation: null }));
    this.offeredPatient.set(null);
  }

  protected onPatientChosen(patient: Patient): void {
    this.model.update((model) => ({ ...model, consultation: null }));
    this.offeredPatient.set(patient.id);
  }

  protected addLine(): void {
    this.model.update((model) => ({ ...model, items: [...model.items, blankLine()] }));
  }

  protected removeLine(index: number): void {
    this.model.update((model) => ({ ...model, items: withoutLine(model.items, index) }));
  }

  private persist(): Promise<Prescription | boolean> {
    // The first invalid field may be on a line not drawn yet.
    this.lines.drawAll();
    focusFirstInvalid(this.host, this.form.patient);
    return this.editor.save(this.form, this.prescriptionService, () => prescriptionBody(this.model(), this.editor.record()), {
      context: 'prescriptions.saveError',
      errorFields: ERROR_FIELDS,
    });
  }

  protected onSubmit(event: Event): void {
    event.preventDefault();
    void this.editor.submit(() => this.persist(), 'prescriptions');
  }

  /** Saves what was typed first, then locks it. */
  protected finalize(): void {
    this.editor.changeStatus(
      'validated',
      (id) => this.prescriptionService.setStatus(id, 'validated'),
      translate('prescriptions.confirmFinalize'),
      () => this.persist(),
    );
  }

  /** Only the status goes: a cancelled prescription keeps what was last saved. */
  protected cancelPrescription(): void {
    this.editor.changeStatus('cancelled', (id) => this.prescriptionService.setStatus(id, 'cancelled'), translate('prescriptions.confirmCancel'));
  }

  protected openPdf(): void {
    this.editor.openPdf((id) => this.prescriptionService.downloadPdf(id));
  }

  protected close(): void {
    this.editor.close();
  }
}
