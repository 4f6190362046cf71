import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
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
  imports: [MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatInputModule, MatSelectModule, SubmitButton, TranslocoPipe],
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
          <mat-select [value]="bed()" (selectionChange)="bed.set($event.value)">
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
            <input matInput name="reason" autocomplete="off" maxlength="255" [value]="reason()" (input)="reason.set($any($event.target).value)" />
          </mat-form-field>
        }
        @if (error(); as message) {
          <p class="form-error" role="alert">{{ message }}</p>
        }
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="confirm" [busy]="pending()">{{ 'common.actions.confirm' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class BedChoiceDialog {
  private readonly dialogRef = inject<MatDialogRef<BedChoiceDialog, Admission>>(MatDialogRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  protected readonly data = inject<BedChoiceData>(MAT_DIALOG_DATA);

  readonly bed = signal<number | null>(null);
  readonly reason = signal('');
  readonly pending = signal(false);
  readonly error = signal<string | null>(null);

  /** The board as it stands when the dialog opens. */
  readonly bedsResource = apiResource<Bed[]>(() => BOARD_URL, { defaultValue: [] });
  readonly freeBeds = computed(() => freeBedsFor(this.bedsResource.value() ?? [], this.data.admission.department));
  protected readonly noFreeBed = computed(() => !this.bedsResource.isLoading() && this.freeBeds().length === 0);

  protected bedOption(bed: Bed): string {
    return dotted(bedLocation(bed), bed.department_name, bed.room_type_name);
  }

  confirm(event?: Event): void {
    event?.preventDefault();
    if (this.pending()) {
      return;
    }
    const bed = this.bed();
    if (bed === null) {
      this.error.set(translate('hospitalization.bedRequired'));
      return;
    }
    this.pending.set(true);
    this.error.set(null);
    const id = this.data.admission.id;
    const request =
      this.data.mode === 'admit' ? this.hospitalizationService.admit(id, bed) : this.hospitalizationService.transfer(id, bed, this.reason().trim());
    request.subscribe({
      next: (stay) => this.dialogRef.close(stay),
      error: (failure: unknown) => {
        this.pending.set(false);
        this.error.set(toApiError(failure, translate('hospitalization.saveError')).message);
      },
    });
  }

  protected close(): void {
    this.dialogRef.close();
  }
}
