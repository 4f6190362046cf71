import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
import { Admission } from '../../data/hospitalization';
import { HospitalizationService } from '../../data/hospitalization.service';

/** Records a discharge with its summary, which may stay empty; closes with the updated stay. */
@Component({
  selector: 'app-discharge-dialog',
  imports: [MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatInputModule, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_stay-dialog.scss',
  template: `
    <form novalidate (submit)="submit($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'hospitalization.actions.discharge' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="subtitle">{{ stay.patient_display }} — {{ 'hospitalization.dischargeHint' | transloco }}</p>
        <mat-form-field appearance="outline" class="summary">
          <mat-label>{{ 'hospitalization.dischargeSummary' | transloco }}</mat-label>
          <textarea matInput name="summary" rows="5" [value]="summary()" (input)="summary.set($any($event.target).value)"></textarea>
        </mat-form-field>
        @if (error(); as message) {
          <p class="form-error" role="alert">{{ message }}</p>
        }
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="discharge" [busy]="pending()">{{ 'hospitalization.actions.discharge' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class DischargeDialog {
  private readonly dialogRef = inject<MatDialogRef<DischargeDialog, Admission>>(MatDialogRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  protected readonly stay = inject<Admission>(MAT_DIALOG_DATA);

  readonly summary = signal('');
  readonly pending = signal(false);
  readonly error = signal<string | null>(null);

  submit(event?: Event): void {
    event?.preventDefault();
    if (this.pending()) {
      return;
    }
    this.pending.set(true);
    this.error.set(null);
    this.hospitalizationService.discharge(this.stay.id, this.summary().trim()).subscribe({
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
