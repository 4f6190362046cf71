import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form, readonly } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberField } from '../../../core/forms/number-field';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import {
  Medication,
  MedicationFormData,
  emptyMedicationModel,
  hasPacks,
  medicationBody,
  medicationErrorFields,
  medicationModel,
  packagingLocked,
} from '../../../records/medication';
import { medicationRules } from '../../data/medication-rules';
import { MedicationService, medicationUrl } from '../../data/medication.service';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';
import { UnitFields } from '../unit-fields/unit-fields';

/**
 * Creates a medication (its barcode filled in when opened from a scanned
 * code) or edits one; an archived medication only says it is read-only.
 * Closes with true after a save, else false.
 */
@Component({
  selector: 'app-medication-form',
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
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
    UnitFields,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './medication-form.html',
  styleUrl: './medication-form.scss',
})
export class MedicationForm {
  private readonly dialogRef = inject<MatDialogRef<MedicationForm, boolean>>(MatDialogRef);
  private readonly barcodeScanner = inject(BarcodeScanner);
  private readonly medicationService = inject(MedicationService);
  private readonly successNotifier = inject(SuccessNotifier);

  private readonly data = inject<MedicationFormData>(MAT_DIALOG_DATA, { optional: true }) ?? null;
  private readonly medicationId = this.data && 'id' in this.data ? this.data.id : null;
  protected readonly editing = this.medicationId !== null;

  protected readonly model = signal(emptyMedicationModel(this.data && 'barcode' in this.data ? this.data.barcode : ''));
  readonly opening = openRecord<Medication>({
    read: () => (this.medicationId === null ? undefined : medicationUrl(this.medicationId)),
    fill: (medication) => this.model.set(medicationModel(medication)),
  });
  /** The medication as read; none for a new one. */
  protected readonly record = this.opening.value;
  protected readonly archived = computed(() => this.record()?.is_active === false);
  /** Stock already counted per unit: only the split may give it packs. */
  protected readonly packagingLocked = computed(() => {
    const record = this.record();
    return record !== null && packagingLocked(record);
  });

  protected readonly form = form(this.model, (path) => {
    medicationRules(path);
    readonly(path.units_per_pack, () => this.packagingLocked());
  });
  protected readonly packsShown = computed(() => hasPacks(this.model().units_per_pack));
  /** "0 = no alert", then, once a base unit is typed, the unit the thresholds count in. */
  protected readonly minHint = computed(() => {
    const unit = this.model().unit;
    const hint = translate('pharmacy.minHint');
    return unit ? `${hint} ${translate('pharmacy.packaging.inBaseUnits', { unit })}` : hint;
  });
  protected readonly currency = currencySymbol(clinicCurrency(inject(AuthService).user()));
  protected readonly fieldError = fieldError;

  protected close(): void {
    this.dialogRef.close(false);
  }

  /**
   * The barcode from the box: the product code the server reads in it (a
   * Data Matrix square holds more than the product), else the code as read.
   * The field is then marked touched so that its rule shows at once.
   */
  protected async scanBarcode(): Promise<void> {
    const code = await this.barcodeScanner.scan();
    if (!code) {
      return;
    }
    let barcode = code;
    try {
      barcode = (await firstValueFrom(this.medicationService.scan(code))).gtin;
    } catch {
      // Kept as read: the rule says whether it will do.
    }
    const field = this.form.barcode();
    field.value.set(barcode);
    field.markAsTouched();
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      () => {
        const body = medicationBody(this.model());
        return this.medicationId === null ? this.medicationService.create(body) : this.medicationService.update(this.medicationId, body);
      },
      { context: 'pharmacy.saveError', errorFields: medicationErrorFields(this.packsShown()) },
    );
    if (saved) {
      this.successNotifier.show(translate('pharmacy.saved'));
      this.dialogRef.close(true);
    }
  }
}
