import { ChangeDetectionStrategy, Component, computed, effect, input, model, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { Avatar, AvatarKind } from '../display/avatar';
import { PhotoChange } from './photo.service';

export const PHOTO_TYPES: readonly string[] = ['image/png', 'image/jpeg'];
export const PHOTO_MAX_BYTES = 2 * 1024 * 1024;

/**
 * Chooses, replaces or removes a photo. It only collects the change (and a
 * patient's consent); the form sends it with `PhotoService` after saving
 * the record.
 */
@Component({
  selector: 'app-photo-picker',
  imports: [Avatar, MatButtonModule, MatCheckboxModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: flex;
      align-items: center;
      gap: var(--space-4);
    }

    .controls {
      display: flex;
      flex-direction: column;
      align-items: flex-start;
      gap: var(--space-2);
      min-width: 0;
    }

    .buttons {
      display: flex;
      flex-wrap: wrap;
      gap: var(--space-2);
    }

    p {
      margin: 0;
      font-size: 0.8125rem;
    }

    .hint {
      color: var(--color-text-secondary);
    }

    .error {
      color: var(--color-error);
    }
  `,
  template: `
    <app-avatar [src]="previewSrc()" [kind]="kind()" [name]="name()" [size]="120" />
    <div class="controls">
      <div class="buttons">
        <button mat-stroked-button type="button" class="choose" (click)="chooser.click()">
          <mat-icon>photo_camera</mat-icon>
          {{ (hasPhoto() ? 'photo.change' : 'photo.add') | transloco }}
        </button>
        @if (hasPhoto()) {
          <button mat-button type="button" class="remove" (click)="remove()">
            <mat-icon>delete_outline</mat-icon>
            {{ 'photo.remove' | transloco }}
          </button>
        }
      </div>
      <input #chooser type="file" accept="image/png,image/jpeg" hidden (change)="onFileChosen(chooser)" />
      <p class="hint">{{ 'photo.hint' | transloco }}</p>
      @if (error(); as text) {
        <p class="error" role="alert">{{ text }}</p>
      }
      @if (requireConsent() && hasNewFile()) {
        <mat-checkbox [checked]="consent()" (change)="consent.set($event.checked)">{{ 'photo.consent' | transloco }}</mat-checkbox>
      }
    </div>
  `,
})
export class PhotoPicker {
  readonly currentSrc = input<string | null>(null);
  readonly kind = input.required<AvatarKind>();
  readonly name = input('');
  readonly requireConsent = input(false);
  readonly change = model<PhotoChange>(null);
  readonly consent = model(false);

  readonly error = signal<string | null>(null);

  private readonly chosenFile = computed(() => {
    const change = this.change();
    return change instanceof File ? change : null;
  });
  /** A local address for the chosen file, so it shows before it is sent. */
  private readonly fileUrl = computed(() => {
    const file = this.chosenFile();
    return file ? URL.createObjectURL(file) : null;
  });

  readonly previewSrc = computed(() => (this.change() === 'remove' ? null : (this.fileUrl() ?? this.currentSrc())));
  readonly hasPhoto = computed(() => !!this.previewSrc());
  readonly hasNewFile = computed(() => this.chosenFile() !== null);

  constructor() {
    // Each local address holds the file in memory until it is released.
    effect((onCleanup) => {
      const url = this.fileUrl();
      if (url) {
        onCleanup(() => URL.revokeObjectURL(url));
      }
    });
  }

  protected onFileChosen(chooser: HTMLInputElement): void {
    const file = chooser.files?.[0];
    // So that choosing the same file again still reports a change.
    chooser.value = '';
    if (!file) {
      return;
    }
    if (!PHOTO_TYPES.includes(file.type)) {
      this.error.set(translate('photo.invalidType'));
    } else if (file.size > PHOTO_MAX_BYTES) {
      this.error.set(translate('photo.tooLarge'));
    } else {
      this.error.set(null);
      this.consent.set(false);
      this.change.set(file);
    }
  }

  /** Deletes the stored photo, or merely drops a file not yet sent when none is stored. */
  remove(): void {
    this.error.set(null);
    this.change.set(this.currentSrc() ? 'remove' : null);
  }
}
