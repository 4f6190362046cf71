import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberField } from '../../../core/forms/number-field';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { Medication, SPLIT_ERROR_FIELDS, emptySplitModel, splitBody, splitPreview } from '../../../records/medication';
import { splitRules } from '../../data/medication-rules';
import { MedicationService } from '../../data/medication.service';
import { UnitFields } from '../unit-fields/unit-fields';

/** What the split dialog closes with once done: the medication as answered, or true when the answer was empty. */
export type SplitAnswer = Medication | true;

/**
 * Once per medication counted per box: its base unit becomes a pack of new,
 * smaller units. Closes with the server's answer, or with nothing when cancelled.
 */
@Component({
  selector: 'app-split-packs-dialog',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatCheckboxModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    NumberField,
    SubmitButton,
    TranslocoPipe,
    UnitFields,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './split-packs-dialog.html',
  styleUrl: './split-packs-dialog.scss',
})
export class SplitPacksDialog {
  private readonly dialogRef = inject<MatDialogRef<SplitPacksDialog, SplitAnswer>>(MatDialogRef);
  private readonly medicationService = inject(MedicationService);
  protected readonly medication = inject<Medication>(MAT_DIALOG_DATA);

  protected readonly model = signal(emptySplitModel());
  protected readonly form = form(this.model, splitRules);
  protected readonly preview = computed(() => splitPreview(this.medication, this.model().units_per_pack, this.model().unit));
  protected readonly currency = currencySymbol(clinicCurrency(inject(AuthService).user()));
  protected readonly fieldError = fieldError;

  protected close(): void {
    this.dialogRef.close();
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    let answer: SplitAnswer = true;
    const done = await submitForm(
      this.form,
      async () => {
        // An empty answer still means done: the list must reload and say so.
        answer = (await firstValueFrom(this.medicationService.splitPacks(this.medication.id, splitBody(this.model())))) ?? true;
      },
      { context: 'pharmacy.split.error', errorFields: SPLIT_ERROR_FIELDS },
    );
    if (done) {
      this.dialogRef.close(answer);
    }
  }
}
