import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { FieldTree, FormField } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { NumberField } from '../../../core/forms/number-field';
import { fieldError } from '../../../core/forms/submit-form';
import { PrescriptionItem } from '../../../records/prescription';

/**
 * One medication line of a prescription being written. A line of its own so
 * that a key typed in it redraws it alone, not the forty lines beside it.
 */
@Component({
  selector: 'app-prescription-line',
  imports: [FieldErrorState, FormField, MatButtonModule, MatFormFieldModule, MatIconModule, MatInputModule, MatTooltipModule, NumberField, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './prescription-line.html',
  styleUrl: './prescription-line.scss',
})
export class PrescriptionLine {
  readonly line = input.required<FieldTree<PrescriptionItem>>();
  /** False on the only line, which stays. */
  readonly removable = input.required<boolean>();
  readonly removed = output<void>();

  protected readonly fieldError = fieldError;
}
