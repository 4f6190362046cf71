import { ChangeDetectionStrategy, Component, ElementRef, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
import { VITAL_FIELDS, VitalKey, VitalSign, vitalsPayload } from '../../data/hospitalization';
import { HospitalizationService } from '../../data/hospitalization.service';

/** What the dialog closes with once saved: the stored set, or true when the server answered none. */
export type VitalSignResult = VitalSign | true;

/** Text standing for what a number field holds but cannot read: the field gives an empty value for it. */
const UNREADABLE = 'NaN';

/** Records one set of vital signs: only the fields filled in are sent. */
@Component({
  selector: 'app-vital-sign-dialog',
  imports: [MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatInputModule, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../_stay-dialog.scss',
  styles: `
    .hint {
      margin: 0 0 var(--space-4);
      color: var(--color-text-secondary);
    }

    .vitals-grid {
      display: grid;
      /* Room for the longest label beside its unit ("Fréquence respiratoire /min"): two columns in the dialog, one on a handset. */
      grid-template-columns: repeat(auto-fill, minmax(260px, 1fr));
      gap: 0 var(--space-3);
    }

    .unreadable {
      color: var(--color-error);
      white-space: normal;
    }
  `,
  template: `
    <form novalidate (submit)="confirm($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'hospitalization.actions.recordVitals' | transloco }}</h2>
        <button mat-icon-button type="button" class="close" [attr.aria-label]="'common.actions.close' | transloco" (click)="close()">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <p class="hint">{{ 'hospitalization.vitalsHint' | transloco }}</p>
        <div class="vitals-grid">
          @for (field of fields; track field.key) {
            <mat-form-field appearance="outline" [class]="'vital-' + field.key" subscriptSizing="dynamic">
              <mat-label>{{ 'hospitalization.vitals.' + field.key | transloco }}</mat-label>
              <input
                matInput
                type="number"
                autocomplete="off"
                [name]="field.key"
                [min]="field.min"
                [max]="field.max"
                [step]="field.step"
                [attr.aria-invalid]="unreadable() === field.key || null"
                (input)="onInput(field.key, $any($event.target))"
              />
              <span matTextSuffix>{{ field.unit }}</span>
              @if (unreadable() === field.key) {
                <mat-hint class="unreadable" role="alert">{{ 'hospitalization.vitalsUnreadable' | transloco }}</mat-hint>
              }
            </mat-form-field>
          }
        </div>
        @if (error(); as message) {
          <p class="form-error" role="alert">{{ message }}</p>
        }
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" class="cancel" (click)="close()">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="pending()">{{ 'common.actions.save' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class VitalSignDialog {
  private readonly dialogRef = inject<MatDialogRef<VitalSignDialog, VitalSignResult>>(MatDialogRef);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly stayId = inject<number>(MAT_DIALOG_DATA);

  protected readonly fields = VITAL_FIELDS;
  /** The text typed in each field. */
  readonly values = signal<Partial<Record<VitalKey, string>>>({});
  readonly pending = signal(false);
  readonly error = signal<string | null>(null);
  /** The field whose text is no number, named under it. */
  readonly unreadable = signal<VitalKey | null>(null);

  onInput(key: VitalKey, input: HTMLInputElement): void {
    // A number field gives an empty value for text it cannot read ("7,5e"): that is no empty field.
    const text = input.validity?.badInput ? UNREADABLE : input.value;
    this.values.update((values) => ({ ...values, [key]: text }));
    if (this.unreadable() === key) {
      this.unreadable.set(null);
    }
  }

  confirm(event?: Event): void {
    event?.preventDefault();
    if (this.pending()) {
      return;
    }
    const payload = vitalsPayload(this.values());
    if ('error' in payload) {
      if (payload.error === 'unreadable') {
        this.unreadable.set(payload.key);
        this.error.set(null);
        this.host.nativeElement.querySelector<HTMLInputElement>(`input[name="${payload.key}"]`)?.focus();
      } else {
        this.error.set(translate('hospitalization.vitalsRequired'));
      }
      return;
    }
    this.pending.set(true);
    this.error.set(null);
    this.hospitalizationService.recordVitals(this.stayId, payload.body).subscribe({
      // Any success is a saved set, with or without a body to show: closing as a cancel would have it entered twice.
      next: (answer) => this.dialogRef.close(answer ?? true),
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
