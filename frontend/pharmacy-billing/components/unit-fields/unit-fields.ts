import { ChangeDetectionStrategy, Component, input } from '@angular/core';
import { FieldTree, FormField } from '@angular/forms/signals';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe } from '@jsverse/transloco';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { NumberField } from '../../../core/forms/number-field';
import { fieldError } from '../../../core/forms/submit-form';

/**
 * The base unit beside its price, as the medication dialog and the split
 * dialog both ask for them: `<app-unit-fields [unit]="form.unit" [unitPrice]="form.unit_price" [currency]="currency" />`.
 */
@Component({
  selector: 'app-unit-fields',
  imports: [FieldErrorState, FormField, MatFormFieldModule, MatInputModule, NumberField, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: { class: 'field-row field-pair' },
  styles: `
    mat-form-field {
      margin-bottom: var(--space-3);
    }
  `,
  template: `
    <mat-form-field appearance="outline" subscriptSizing="dynamic">
      <mat-label>{{ 'pharmacy.packaging.baseUnit' | transloco }}</mat-label>
      <input
        matInput
        autocomplete="off"
        [placeholder]="'pharmacy.unitPlaceholder' | transloco"
        [formField]="unit()"
        [appFieldErrorState]="unit()"
      />
      <mat-error>{{ fieldError(unit()) }}</mat-error>
    </mat-form-field>
    <mat-form-field appearance="outline" subscriptSizing="dynamic">
      <mat-label>{{ 'pharmacy.packaging.unitPrice' | transloco }}</mat-label>
      <input matInput appNumber [formField]="unitPrice()" [appFieldErrorState]="unitPrice()" />
      <span matTextSuffix class="currency-suffix">{{ currency() }}</span>
      <mat-error>{{ fieldError(unitPrice()) }}</mat-error>
    </mat-form-field>
  `,
})
export class UnitFields {
  readonly unit = input.required<FieldTree<string>>();
  readonly unitPrice = input.required<FieldTree<number | null>>();
  /** The symbol shown after the price. */
  readonly currency = input.required<string>();
  protected readonly fieldError = fieldError;
}
