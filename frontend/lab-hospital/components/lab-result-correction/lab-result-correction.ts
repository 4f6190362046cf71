import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { FormField, form, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { CorrectionBody, LabOrder, LabOrderItem } from '../../../records/laboratory';
import { LaboratoryService } from '../../../records/laboratory.service';

export interface LabResultCorrectionData {
  orderId: number;
  item: LabOrderItem;
}

export const CORRECTED_VALUE_MAX_LENGTH = 100;

/** Every field has its error line: a refusal the server names a field for shows its reason there. */
const ERROR_FIELDS = ['value', 'comment', 'reason'] as const;

/** "Empty" is no characters at all: a value of spaces is the technician's to send. */
function notEmpty(message: string) {
  return ({ value }: { value: () => string }) => (value().length === 0 ? { kind: 'required', message } : undefined);
}

/**
 * A validated result replaced with a reason; the server keeps the old value
 * in the item's history. Closes with the updated order, or with nothing.
 */
@Component({
  selector: 'app-lab-result-correction',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_lab-dialog.scss',
  template: `
    <form novalidate (submit)="onSubmit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'laboratory.correctTitle' | transloco: { test: data.item.test_name } }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>

      <mat-dialog-content>
        <p class="hint">{{ 'laboratory.correctHint' | transloco }}</p>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width value">
          <mat-label>{{ 'laboratory.correctedValue' | transloco }}</mat-label>
          <input matInput autocomplete="off" [formField]="form.value" [appFieldErrorState]="form.value" />
          @if (data.item.unit) {
            <span matTextSuffix>{{ data.item.unit }}</span>
          }
          <mat-error>{{ fieldError(form.value) }}</mat-error>
        </mat-form-field>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width comment">
          <mat-label>{{ 'laboratory.comment' | transloco }}</mat-label>
          <input matInput autocomplete="off" [formField]="form.comment" [appFieldErrorState]="form.comment" />
          <mat-error>{{ fieldError(form.comment) }}</mat-error>
        </mat-form-field>

        <mat-form-field appearance="outline" subscriptSizing="dynamic" class="full-width reason">
          <mat-label>{{ 'laboratory.correctionReason' | transloco }}</mat-label>
          <textarea matInput rows="3" [formField]="form.reason" [appFieldErrorState]="form.reason"></textarea>
          <mat-error>{{ fieldError(form.reason) }}</mat-error>
        </mat-form-field>

        <app-form-alert [form]="form" />
      </mat-dialog-content>

      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="correct" [busy]="form().submitting()">{{ 'laboratory.actions.correct' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class LabResultCorrection {
  private readonly dialogRef = inject<MatDialogRef<LabResultCorrection, LabOrder>>(MatDialogRef);
  private readonly laboratoryService = inject(LaboratoryService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly data = inject<LabResultCorrectionData>(MAT_DIALOG_DATA);
  // The old comment is not carried over: a correction says its own.
  protected readonly model = signal<CorrectionBody>({ value: this.data.item.result?.value ?? '', comment: '', reason: '' });
  protected readonly fieldError = fieldError;

  protected readonly form = form(this.model, (path) => {
    validate(path.value, notEmpty(translate('laboratory.valueRequired')));
    refuseLongerThan(path.value, CORRECTED_VALUE_MAX_LENGTH, translate('laboratory.valueTooLong'));
    validate(path.reason, notEmpty(translate('laboratory.reasonRequired')));
  });

  protected close(): void {
    this.dialogRef.close();
  }

  /** Sent as typed: the server decides what spaces around a value mean. */
  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    let corrected: LabOrder | undefined;
    const sent = await submitForm(
      this.form,
      async () => {
        corrected = await firstValueFrom(this.laboratoryService.correctResult(this.data.orderId, this.data.item.id, this.model()));
      },
      { context: 'laboratory.saveError', errorFields: ERROR_FIELDS },
    );
    if (sent && corrected) {
      this.successNotifier.show(translate('laboratory.done.correct'));
      this.dialogRef.close(corrected);
    }
  }
}
