import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { FieldTree, FormField } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { NumberField } from '../../../core/forms/number-field';
import { fieldError } from '../../../core/forms/submit-form';
import { LineModel, SaleUnit, medicationOptionLabel, stockHint } from '../../../records/invoice';
import { Medication, isPackaged } from '../../../records/medication';

/** A medication as a line's choice offers it. */
export interface MedicationOption {
  id: number;
  label: string;
}

/**
 * One line of an invoice being written: its medication and sale unit, its
 * description, quantity and price. A line of its own so that a key typed in
 * it redraws it and the totals, not the sixty lines beside it.
 */
@Component({
  selector: 'app-invoice-line',
  imports: [
    FieldErrorState,
    FormField,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    MatTooltipModule,
    NumberField,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { class: 'line' },
  templateUrl: './invoice-line.html',
  styleUrl: './invoice-line.scss',
})
export class InvoiceLine {
  readonly line = input.required<FieldTree<LineModel>>();
  /** The catalogue and the scanned medications, by identifier. */
  readonly medications = input.required<ReadonlyMap<number, Medication>>();
  /** Every medication the choice may offer; held only while this line's choice is in use. */
  readonly options = input.required<readonly MedicationOption[]>();
  readonly choosing = input(false);
  readonly currencySymbol = input.required<string>();
  /** False on an invoice's only line, which stays. */
  readonly removable = input.required<boolean>();

  /** The line's choice is in use: it asks for every option. */
  readonly choose = output<void>();
  readonly medicationChosen = output<number | null>();
  readonly saleUnitChosen = output<SaleUnit>();
  readonly removed = output<void>();

  protected readonly current = computed(() => this.line()().value());
  /** The line's medication when the catalogue or a scan knows it. */
  protected readonly known = computed(() => {
    const id = this.current().medication;
    return id === null ? undefined : this.medications().get(id);
  });

  protected readonly fieldError = fieldError;
  protected readonly isPackaged = isPackaged;
  protected readonly optionLabel = medicationOptionLabel;
  protected readonly stockHint = stockHint;
}
