import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { DateText } from '../../../core/dates/date-text';
import { PickerLimits } from '../../../core/dates/picker-limits';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { NumberField } from '../../../core/forms/number-field';
import { SubmitButton } from '../../../core/forms/submit-button';
import { dateFieldError, fieldError, submitForm } from '../../../core/forms/submit-form';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import {
  Medication,
  MedicationScan,
  batchBody,
  batchErrorFields,
  batchModel,
  costLabel,
  holdsBatchData,
  isPackaged,
  scanBox,
  unitsPreview,
} from '../../../records/medication';
import { batchRules } from '../../data/medication-rules';
import { MedicationService } from '../../data/medication.service';
import { MedicationScanner } from '../medication-scanner/medication-scanner';

export interface StockBatchFormData {
  medication: Medication;
  /** The code read from the box when the receipt was started by scanning it. */
  scan?: MedicationScan | null;
}

/** Receives a batch of one medication, typed or read from the box. Closes with true once received. */
@Component({
  selector: 'app-stock-batch-form',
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
    NumberField,
    PickerLimits,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './stock-batch-form.html',
  styleUrl: './stock-batch-form.scss',
})
export class StockBatchForm {
  private readonly dialogRef = inject<MatDialogRef<StockBatchForm, boolean>>(MatDialogRef);
  private readonly medicationScanner = inject(MedicationScanner);
  private readonly medicationService = inject(MedicationService);
  private readonly data = inject<StockBatchFormData>(MAT_DIALOG_DATA);

  protected readonly medication = this.data.medication;
  protected readonly packaged = isPackaged(this.medication);
  protected readonly today = new Date();

  protected readonly model = signal(batchModel(this.medication, this.data.scan, this.today));
  protected readonly form = form(this.model, batchRules);

  protected readonly scanMessage = signal<string | null>(
    holdsBatchData(this.data.scan) ? translate('pharmacy.scan.batchFilled') : null,
  );
  protected readonly scanError = signal<string | null>(null);

  protected readonly unitsPreview = computed(() => unitsPreview(this.medication, this.model().quantity, this.model().received_in));
  protected readonly costLabel = computed(() => costLabel(this.medication, this.model().received_in));
  protected readonly currency = currencySymbol(clinicCurrency(inject(AuthService).user()));
  protected readonly fieldError = fieldError;
  protected readonly dateFieldError = dateFieldError;

  protected close(): void {
    this.dialogRef.close(false);
  }

  /** The batch number and expiry date from the code on the box; a field the code lacks keeps what was typed. */
  protected async readBox(): Promise<void> {
    this.scanError.set(null);
    const result = await this.medicationScanner.scan();
    const { batch_number, expiry_date } = this.model();
    const outcome = scanBox(this.medication, { batch_number, expiry_date }, result);
    switch (outcome.kind) {
      case 'error':
        this.scanError.set(outcome.message);
        break;
      case 'filled':
        this.model.update((model) => ({ ...model, ...outcome.fields }));
        this.scanMessage.set(translate('pharmacy.scan.batchFilled'));
        break;
    }
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const received = await submitForm(this.form, () => this.medicationService.receiveBatch(batchBody(this.medication, this.model())), {
      context: 'pharmacy.batch.saveError',
      errorFields: batchErrorFields(this.packaged),
    });
    if (received) {
      this.dialogRef.close(true);
    }
  }
}
