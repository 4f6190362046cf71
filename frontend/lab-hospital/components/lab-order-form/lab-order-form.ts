import { ChangeDetectionStrategy, Component, ElementRef, LOCALE_ID, computed, inject, signal } from '@angular/core';
import { FormField, form, required, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';
import { consultationOptionLabel } from '../../../records/clinical';
import { Consultation } from '../../../records/consultation';
import { patientConsultationsRequest } from '../../../records/consultation.service';
import { Patient } from '../../../records/patient';
import { LabOrder, LabTest } from '../../../records/laboratory';
import { LAB_TESTS_URL, LaboratoryService, ORDERABLE_TESTS_SIZE } from '../../../records/laboratory.service';

/** The form's model; the patient is null until one is picked from the list. */
interface OrderModel {
  patient: number | null;
  consultation: number | null;
  tests: number[];
  clinical_note: string;
}

/** Every field has its error line: a refusal the server names a field for shows its reason there. */
const ERROR_FIELDS = ['patient', 'consultation', 'tests', 'clinical_note'] as const;

/** A doctor's new laboratory order; closes with the created order, or with nothing. */
@Component({
  selector: 'app-lab-order-form',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    PatientPicker,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_lab-dialog.scss',
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'laboratory.newOrder' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>

      <mat-dialog-content>
        <app-patient-picker
          class="patient"
          [field]="form.patient"
          [placeholder]="'common.patientSearch' | transloco"
          [(display)]="patientLabel"
          (typing)="onPatientQueryInput()"
          (chose)="onPatientSelected($event)"
        />

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width consultation">
          <mat-label>{{ 'laboratory.consultationOptional' | transloco }}</mat-label>
          <mat-select [formField]="form.consultation">
            <mat-option [value]="null">{{ 'common.none' | transloco }}</mat-option>
            @for (consultation of consultations(); track consultation.id) {
              <mat-option [value]="consultation.id">{{ consultationLabel(consultation) }}</mat-option>
            }
          </mat-select>
          <mat-error>{{ fieldError(form.consultation) }}</mat-error>
        </mat-form-field>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width tests">
          <mat-label>{{ 'laboratory.tests' | transloco }}</mat-label>
          <mat-select multiple [formField]="form.tests">
            @for (test of tests(); track test.id) {
              <mat-option [value]="test.id">{{ test.name }} ({{ test.code }})</mat-option>
            }
          </mat-select>
          @if (catalogEmpty()) {
            <mat-hint class="catalog-empty">{{ 'laboratory.catalogEmptyHint' | transloco }}</mat-hint>
          }
          <mat-error>{{ fieldError(form.tests) }}</mat-error>
        </mat-form-field>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width clinical-note">
          <mat-label>{{ 'laboratory.clinicalNote' | transloco }}</mat-label>
          <textarea matInput rows="3" [formField]="form.clinical_note" [appFieldErrorState]="form.clinical_note"></textarea>
          <mat-hint>{{ 'laboratory.clinicalNoteHint' | transloco }}</mat-hint>
          <mat-error>{{ fieldError(form.clinical_note) }}</mat-error>
        </mat-form-field>

        <app-form-alert [form]="form" />
      </mat-dialog-content>

      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="send" [busy]="form().submitting()">{{ 'laboratory.sendOrder' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class LabOrderForm {
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly dialogRef = inject<MatDialogRef<LabOrderForm, LabOrder>>(MatDialogRef);
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly locale = inject(LOCALE_ID);

  protected readonly model = signal<OrderModel>({ patient: null, consultation: null, tests: [], clinical_note: '' });
  protected readonly patientLabel = signal('');
  protected readonly fieldError = fieldError;

  protected readonly form = form(this.model, (path) => {
    required(path.patient, { message: translate('common.validation.patientRequired') });
    const testsRequired = translate('laboratory.testsRequired');
    validate(path.tests, ({ value }) => (value().length === 0 ? { kind: 'required', message: testsRequired } : undefined));
  });

  /** Asked only while a patient is chosen; a later patient's request replaces an earlier one. */
  readonly consultationsResource = apiResource(() => patientConsultationsRequest(this.model().patient), {
    defaultValue: emptyPage<Consultation>(),
  });
  protected readonly consultations = computed(() => (this.model().patient === null ? [] : this.consultationsResource.value().results));

  readonly testsResource = apiResource(
    () => ({ url: LAB_TESTS_URL, params: { is_active: 'true', page_size: ORDERABLE_TESTS_SIZE } }),
    { defaultValue: emptyPage<LabTest>() },
  );
  protected readonly tests = computed(() => this.testsResource.value().results);
  protected readonly catalogEmpty = computed(
    () => !this.testsResource.isLoading() && this.testsResource.error() === undefined && this.tests().length === 0,
  );

  protected consultationLabel(consultation: Consultation): string {
    return consultationOptionLabel(consultation, this.locale);
  }

  /** Whatever is typed is no longer the chosen patient: nor is that patient's consultation. */
  protected onPatientQueryInput(): void {
    this.model.update((model) => ({ ...model, patient: null, consultation: null }));
  }

  protected onPatientSelected(patient: Patient): void {
    this.model.update((model) => ({ ...model, patient: patient.id, consultation: null }));
  }

  protected close(): void {
    this.dialogRef.close();
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host, this.form.patient);
    let created: LabOrder | undefined;
    const sent = await submitForm(
      this.form,
      async () => {
        const { patient, consultation, tests, clinical_note } = this.model();
        created = await firstValueFrom(this.laboratoryService.createOrder({ patient: patient!, consultation, tests, clinical_note }));
      },
      { context: 'laboratory.saveError', errorFields: ERROR_FIELDS },
    );
    if (sent && created) {
      this.successNotifier.show(translate('laboratory.orderCreated'));
      this.dialogRef.close(created);
    }
  }
}
