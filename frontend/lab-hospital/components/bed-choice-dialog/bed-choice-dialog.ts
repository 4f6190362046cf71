import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { apiResource } from '../../../core/lists/api-resource';
import { Admission, Bed, bedLocation, dotted, freeBedsFor } from '../../data/hospitalization';
import { BOARD_URL, HospitalizationService } from '../../data/hospitalization.service';

export interface BedChoiceData {
  admission: Admission;
  mode: 'admit' | 'transfer';
}

/** Puts a planned stay's patient in a free bed, or moves an admitted one to another; closes with the updated stay. */
@Component({
  selector: 'app-bed-choice-dialog',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_stay-dialog.scss',
  template: `
    <form novalidate (submit)="confirm($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ (data.mode === 'admit' ? 'hospitalization.actions.admit' : 'hospitalization.actions.transfer') | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="subtitle">{{ data.admission.patient_display }} — {{ data.admission.department_name }}</p>
        <mat-form-field appearance="outline" class="bed" subscriptSizing="dynamic">
          <mat-label>{{ 'hospitalization.bed' | transloco }}</mat-label>
          <mat-select [formField]="form.bed">
            @for (option of freeBeds(); track option.id) {
              <mat-option [value]="option.id">{{ bedOption(option) }}</mat-option>
            }
          </mat-select>
          @if (noFreeBed()) {
            <mat-hint class="no-free-bed">{{ 'hospitalization.noFreeBed' | transloco }}</mat-hint>
          }
        </mat-form-field>
        @if (data.mode === 'transfer') {
          <mat-form-field appearance="outline" class="reason">
            <mat-label>{{ 'hospitalization.transferReason' | transloco }}</mat-label>
            <input matInput autocomplete="off" [formField]="form.reason" [appFieldErrorState]="form.reason" />
            <mat-error>{{ fieldError(form.reason) }}</mat-error>
          </mat-form-field>
        }
        <app-form-alert [form]="form" />
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="confirm" [busy]="form().submitting()">{{ 'common.actions.confirm' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class BedChoiceDialog {
  private readonly dialogRef = inject<MatDialogRef<BedChoiceDialog, Admission>>(MatDialogRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  protected readonly data = inject<BedChoiceData>(MAT_DIALOG_DATA);

  readonly model = signal<{ bed: number | null; reason: string }>({ bed: null, reason: '' });
  /** Set by the first press of Confirm: the missing bed is said only then. */
  private readonly tried = signal(false);
  readonly form = form(this.model, (path) => {
    refuseLongerThan(path.reason, 255, translate('common.validation.max255'));
    // A rule of the form, not a refusal of the try: said on the dialog's error
    // line with the reason's own error under its field, both from the same
    // press; it goes once a bed is chosen.
    const bedRequired = translate('hospitalization.bedRequired');
    validate(path, ({ value }) => (this.tried() && value().bed === null ? { kind: 'required', message: bedRequired } : undefined));
  });
  protected readonly fieldError = fieldError;

  /** The board as it stands when the dialog opens. */
  readonly bedsResource = apiResource<Bed[]>(() => BOARD_URL, { defaultValue: [] });
  readonly freeBeds = computed(() => freeBedsFor(this.bedsResource.value() ?? [], this.data.admission.department));
  protected readonly noFreeBed = computed(() => !this.bedsResource.isLoading() && this.freeBeds().length === 0);

  protected bedOption(bed: Bed): string {
    return dotted(bedLocation(bed), bed.department_name, bed.room_type_name);
  }

  protected async confirm(event: Event): Promise<void> {
    event.preventDefault();
    this.tried.set(true);
    let stay: Admission | undefined;
    await submitForm(
      this.form,
      async () => {
        const { bed, reason } = this.model();
        if (bed === null) {
          // Unreached: the form's rule holds back a try without a bed.
          return;
        }
        const id = this.data.admission.id;
        stay = await firstValueFrom(
          this.data.mode === 'admit' ? this.hospitalizationService.admit(id, bed) : this.hospitalizationService.transfer(id, bed, reason.trim()),
        );
      },
      { context: 'hospitalization.saveError' },
    );
    if (stay) {
      this.dialogRef.close(stay);
    }
  }

  protected close(): void {
    this.dialogRef.close();
  }
}
