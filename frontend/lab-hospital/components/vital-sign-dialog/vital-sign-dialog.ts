import { ChangeDetectionStrategy, Component, ElementRef, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { NUMBER_PROBLEM_KEYS } from '../../../core/forms/number-text';
import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { VITAL_FIELDS, VitalKey, VitalSign, vitalsPayload } from '../../data/hospitalization';
import { HospitalizationService } from '../../data/hospitalization.service';

/** What the dialog closes with once saved: the stored set, or true when the server answered none. */
export type VitalSignResult = VitalSign | true;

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
                inputmode="decimal"
                autocomplete="off"
                [name]="field.key"
                [attr.aria-invalid]="unreadable()?.key === field.key || null"
                (input)="onInput(field.key, $any($event.target))"
              />
              <span matTextSuffix>{{ field.unit }}</span>
              @if (unreadable()?.key === field.key) {
                <mat-hint class="unreadable" role="alert">{{ unreadable()!.message | transloco }}</mat-hint>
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
  private readonly language = inject(LanguageService).current();
  private readonly requiredMessage = translate('hospitalization.vitalsRequired');

  protected readonly fields = VITAL_FIELDS;
  /** The text typed in each field. */
  readonly values = signal<Partial<Record<VitalKey, string>>>({});
  readonly pending = signal(false);
  readonly error = signal<string | null>(null);
  /** The field whose text gives no number, and the dictionary key of why, said under it. */
  readonly unreadable = signal<{ key: VitalKey; message: string } | null>(null);

  onInput(key: VitalKey, input: HTMLInputElement): void {
    const text = input.value;
    this.values.update((values) => ({ ...values, [key]: text }));
    if (this.unreadable()?.key === key) {
      this.unreadable.set(null);
    }
    // Asking for a value once one is typed would only mislead.
    if (text.trim() !== '' && this.error() === this.requiredMessage) {
      this.error.set(null);
    }
  }

  confirm(event?: Event): void {
    event?.preventDefault();
    if (this.pending()) {
      return;
    }
    const payload = vitalsPayload(this.values(), this.language);
    if ('error' in payload) {
      if (payload.error === 'unreadable') {
        const message = payload.problem === 'notANumber' ? 'hospitalization.vitalsUnreadable' : NUMBER_PROBLEM_KEYS[payload.problem];
        this.unreadable.set({ key: payload.key, message });
        this.error.set(null);
        this.host.nativeElement.querySelector<HTMLInputElement>(`input[name="${payload.key}"]`)?.focus();
      } else {
        this.error.set(this.requiredMessage);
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
