import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatButtonToggleModule } from '@angular/material/button-toggle';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { PatientPicker } from '../../../widgets/patient-picker/patient-picker';
import { DateText } from '../../../core/dates/date-text';
import { toIsoDate } from '../../../core/dates/iso-date';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { Department, activeDepartmentsRequest } from '../../../records/department';
import {
  ADMISSION_ERROR_FIELDS,
  Admission,
  AdmissionModel,
  Bed,
  admissionBody,
  bedLocation,
  dotted,
  emptyAdmissionModel,
  freeBedsOf,
} from '../../data/hospitalization';
import { BOARD_URL, HospitalizationService } from '../../data/hospitalization.service';

/** Admits a patient to a free bed now, or plans a stay; closes with the created stay. */
@Component({
  selector: 'app-admission-form',
  imports: [
    DateText,
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatButtonToggleModule,
    MatDatepickerModule,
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
  templateUrl: './admission-form.html',
  styleUrl: './admission-form.scss',
})
export class AdmissionForm {
  private readonly dialogRef = inject<MatDialogRef<AdmissionForm, Admission>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<AdmissionModel>(emptyAdmissionModel());
  readonly admitNow = signal(true);
  /** The text the patient field shows. */
  protected readonly patientLabel = signal('');

  protected readonly form = form(this.model, (path) => {
    required(path.patient, { message: translate('common.validation.patientRequired') });
    required(path.department, { message: translate('hospitalization.departmentRequired') });
    required(path.reason, { message: translate('hospitalization.reasonRequired') });
    required(path.bed, { message: translate('hospitalization.bedRequired'), when: () => this.admitNow() });
  });

  readonly departmentsResource = apiResource(activeDepartmentsRequest, { defaultValue: emptyPage<Department>() });
  /** The board as it stands when the dialog opens. */
  readonly bedsResource = apiResource<Bed[]>(() => BOARD_URL, { defaultValue: [] });

  protected readonly departments = computed(() => this.departmentsResource.value().results);
  readonly freeBeds = computed(() => freeBedsOf(this.bedsResource.value() ?? [], this.model().department));
  protected readonly showNoFreeBed = computed(() => this.model().department !== null && this.freeBeds().length === 0);

  protected readonly fieldError = fieldError;

  protected bedOption(bed: Bed): string {
    return dotted(bedLocation(bed), bed.room_type_name);
  }

  /** Another department's beds are not offered: the bed chosen before goes. */
  onDepartmentChange(): void {
    this.form.bed().value.set(null);
  }

  protected onModeChange(admitNow: boolean): void {
    this.admitNow.set(admitNow);
  }

  protected close(): void {
    this.dialogRef.close();
  }

  async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host, this.form.patient);
    const admitNow = this.admitNow();
    let created: Admission | null = null;
    const sent = await submitForm(
      this.form,
      async () => {
        created = await firstValueFrom(this.hospitalizationService.createAdmission(admissionBody(this.model(), admitNow, toIsoDate)));
      },
      { context: 'hospitalization.saveError', errorFields: ADMISSION_ERROR_FIELDS },
    );
    if (sent && created) {
      this.successNotifier.show(translate(admitNow ? 'hospitalization.done.admit' : 'hospitalization.done.planned'));
      this.dialogRef.close(created);
    }
  }
}
