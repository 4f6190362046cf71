import { ChangeDetectionStrategy, Component, Directive, computed, input, model, output, signal } from '@angular/core';
import { FieldTree } from '@angular/forms/signals';
import { MatAutocomplete, MatAutocompleteTrigger } from '@angular/material/autocomplete';
import { MatOption } from '@angular/material/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { FieldErrorState } from '../../core/forms/field-error-state';
import { apiResource } from '../../core/lists/api-resource';
import { emptyPage } from '../../core/lists/paged-list';
import { Patient, patientOptionLabel } from '../../records/patient';
import { PATIENTS_URL } from '../../records/patient.service';

/** How many patients the panel offers at a time. */
export const PICKER_PAGE_SIZE = 10;

/**
 * The kit's autocomplete trigger, but the focus alone opens no list: the
 * picker takes the focus without the user asking for patients (Save puts
 * the caret in an empty picker to show its error), and the ten patients
 * listed then covered the form and the errors under the fields below.
 * Typing, Down or Up (Alt+Down too) and a click open the list as the kit
 * does, sized and placed against the field as it stands at that moment.
 */
@Directive({ selector: 'input[appPatientSearch]' })
export class PatientSearchTrigger extends MatAutocompleteTrigger {
  override _handleFocus(): void {
    // The kit opens the list here.
  }
}

/**
 * The field through which a form chooses one patient:
 * `<app-patient-picker [field]="form.patient" [(display)]="patientDisplay" />`.
 * The form's model holds the chosen patient's `id` (null until an option is
 * chosen); the picker holds the query and the displayed text. The input is
 * not bound to the field, so a form's submit handler first calls
 * `focusFirstInvalid(host, form.patient)` to mark it touched.
 *
 * A form that holds something which depends on the patient (a consultation
 * of that patient, say) clears it on `(typing)` and `(chose)` rather than by
 * watching the field's value. The picker is disabled by `[disabled]` or by
 * the form's own rule on the field.
 */
@Component({
  selector: 'app-patient-picker',
  imports: [FieldErrorState, MatAutocomplete, MatFormFieldModule, MatInputModule, MatOption, PatientSearchTrigger, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
    }

    mat-form-field {
      width: 100%;
    }
  `,
  template: `
    <mat-form-field appearance="outline">
      <mat-label>{{ label() ?? ('common.fields.patient' | transloco) }}</mat-label>
      <input
        matInput
        type="text"
        autocomplete="off"
        [placeholder]="placeholder() ?? ''"
        [disabled]="isDisabled()"
        [value]="display()"
        appPatientSearch
        [matAutocomplete]="panel"
        [appFieldErrorState]="field()"
        (input)="onInput($any($event.target).value)"
        (blur)="field()().markAsTouched()"
      />
      <mat-autocomplete #panel [displayWith]="optionLabel" (optionSelected)="choose($event.option.value)">
        @for (patient of options(); track patient.id) {
          <mat-option [value]="patient">{{ optionLabel(patient) }}</mat-option>
        }
      </mat-autocomplete>
      <mat-error>{{ error() }}</mat-error>
    </mat-form-field>
  `,
})
export class PatientPicker {
  /** The form's patient field: the chosen patient's `id`, or null. */
  readonly field = input.required<FieldTree<number | null>>();
  /** The text in the input: in edit mode it starts as the record's `patient_display`. */
  readonly display = model('');
  /** The field's label when it is not simply "Patient". */
  readonly label = input<string>();
  /** The hint inside the empty input. */
  readonly placeholder = input<string>();
  /** No other patient can be chosen: the record's patient is fixed. */
  readonly disabled = input(false);

  /** Each keystroke, with the text typed: the patient chosen before is dropped. */
  readonly typing = output<string>();
  /** A patient was chosen from the panel. */
  readonly chose = output<Patient>();

  protected readonly isDisabled = computed(() => this.disabled() || this.field()().disabled());

  /** The last text typed; choosing an option leaves it, so no new query starts. */
  private readonly query = signal('');

  /** Sent for the empty text too, so the panel offers the first patients as soon as the form opens. */
  readonly patientsResource = apiResource(
    () => ({ url: PATIENTS_URL, params: { search: this.query(), page_size: PICKER_PAGE_SIZE } }),
    { defaultValue: emptyPage<Patient>() },
  );
  protected readonly options = computed(() => this.patientsResource.value().results);

  protected readonly error = computed(() => {
    const state = this.field()();
    if (!state.touched() || !state.invalid()) {
      return null;
    }
    return state.errors()[0]?.message || translate('common.validation.invalidPatient');
  });

  protected readonly optionLabel = (patient: Patient | string | null): string =>
    patient === null || typeof patient === 'string' ? (patient ?? '') : patientOptionLabel(patient);

  protected onInput(text: string): void {
    this.query.set(text);
    this.display.set(text);
    // What is typed is no longer the chosen patient: the form's rule fails until one is chosen again.
    this.field()().value.set(null);
    this.typing.emit(text);
  }

  protected choose(patient: Patient): void {
    this.field()().value.set(patient.id);
    this.display.set(patientOptionLabel(patient));
    this.chose.emit(patient);
  }
}
