import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, form, min, required, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { NumberField } from '../../../core/forms/number-field';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { LabTest, LabTestModel, labTestBody, labTestModel, maxBelowMin } from '../../../records/laboratory';
import { LaboratoryService } from '../../../records/laboratory.service';

export const CODE_MAX_LENGTH = 30;
export const NAME_MAX_LENGTH = 200;
export const UNIT_MAX_LENGTH = 30;

/** Every field has its error line: a refusal the server names a field for shows its reason there. */
const ERROR_FIELDS = ['code', 'name', 'price', 'unit', 'reference_min', 'reference_max'] as const;

/** Opened with a test it edits that test; opened with nothing it creates one. Closes with true after a save. */
@Component({
  selector: 'app-lab-test-form',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    NumberField,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_lab-dialog.scss',
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ (test ? 'laboratory.editTest' : 'laboratory.newTest') | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>

      <mat-dialog-content>
        <div class="field-row">
          <mat-form-field appearance="outline" subscriptSizing="dynamic" class="code">
            <mat-label>{{ 'laboratory.code' | transloco }}</mat-label>
            <input matInput autocomplete="off" [formField]="form.code" [appFieldErrorState]="form.code" />
            <mat-error>{{ fieldError(form.code) }}</mat-error>
          </mat-form-field>
          <mat-form-field appearance="outline" subscriptSizing="dynamic" class="price">
            <mat-label>{{ 'laboratory.price' | transloco }}</mat-label>
            <input matInput appNumber [formField]="form.price" [appFieldErrorState]="form.price" />
            <span matTextSuffix class="currency-suffix">{{ currencySymbol }}</span>
            <mat-error>{{ fieldError(form.price) }}</mat-error>
          </mat-form-field>
        </div>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width name">
          <mat-label>{{ 'laboratory.testName' | transloco }}</mat-label>
          <input matInput autocomplete="off" [formField]="form.name" [appFieldErrorState]="form.name" />
          <mat-error>{{ fieldError(form.name) }}</mat-error>
        </mat-form-field>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width unit">
          <mat-label>{{ 'laboratory.unit' | transloco }}</mat-label>
          <input
            matInput
            autocomplete="off"
            [placeholder]="'laboratory.unitPlaceholder' | transloco"
            [formField]="form.unit"
            [appFieldErrorState]="form.unit"
          />
          <mat-error>{{ fieldError(form.unit) }}</mat-error>
        </mat-form-field>

        <div class="field-row field-pair">
          <mat-form-field appearance="outline" subscriptSizing="dynamic" class="reference-min">
            <mat-label>{{ 'laboratory.referenceMin' | transloco }}</mat-label>
            <input matInput appNumber [formField]="form.reference_min" [appFieldErrorState]="form.reference_min" />
            <mat-error>{{ fieldError(form.reference_min) }}</mat-error>
          </mat-form-field>
          <mat-form-field appearance="outline" subscriptSizing="dynamic" class="reference-max">
            <mat-label>{{ 'laboratory.referenceMax' | transloco }}</mat-label>
            <input matInput appNumber [formField]="form.reference_max" [appFieldErrorState]="form.reference_max" />
            <mat-error>{{ fieldError(form.reference_max) }}</mat-error>
          </mat-form-field>
        </div>
        <p class="hint">{{ 'laboratory.referenceHint' | transloco }}</p>

        <app-form-alert [form]="form" />
      </mat-dialog-content>

      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="form().submitting()">{{ 'common.actions.save' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class LabTestForm {
  private readonly dialogRef = inject<MatDialogRef<LabTestForm, boolean>>(MatDialogRef);
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly test = inject<LabTest | null>(MAT_DIALOG_DATA, { optional: true }) ?? null;
  protected readonly model = signal<LabTestModel>(labTestModel(this.test));
  protected readonly currencySymbol = currencySymbol(clinicCurrency(inject(AuthService).user()));
  protected readonly fieldError = fieldError;

  protected readonly form = form(this.model, (path) => {
    required(path.code, { message: translate('laboratory.codeRequired') });
    refuseLongerThan(path.code, CODE_MAX_LENGTH, translate('laboratory.codeTooLong'));
    required(path.name, { message: translate('laboratory.nameRequired') });
    refuseLongerThan(path.name, NAME_MAX_LENGTH, translate('laboratory.nameTooLong'));
    refuseLongerThan(path.unit, UNIT_MAX_LENGTH, translate('laboratory.unitTooLong'));
    min(path.price, 0, { message: translate('laboratory.priceNotNegative') });
    const maxBelowMinText = translate('laboratory.maxBelowMin');
    validate(path.reference_max, ({ value, valueOf }) =>
      maxBelowMin(valueOf(path.reference_min), value()) ? { kind: 'maxBelowMin', message: maxBelowMinText } : undefined,
    );
  });

  protected close(): void {
    this.dialogRef.close(false);
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      () => {
        const body = labTestBody(this.model());
        return this.test ? this.laboratoryService.updateTest(this.test.id, body) : this.laboratoryService.createTest(body);
      },
      { context: 'laboratory.saveError', errorFields: ERROR_FIELDS },
    );
    if (saved) {
      this.successNotifier.show(translate('laboratory.testSaved'));
      this.dialogRef.close(true);
    }
  }
}
