import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { AvatarKind } from '../../../core/display/avatar';
import { SubmitButton } from '../../../core/forms/submit-button';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { PhotoPicker } from '../../../core/photos/photo-picker';
import { PhotoChange, PhotoService, PhotoTargets } from '../../../core/photos/photo.service';
import { AuthService } from '../../../core/session/auth.service';

/** Changes or removes the signed-in staff member's own photo. */
@Component({
  selector: 'app-my-photo-dialog',
  imports: [MatButtonModule, MatDialogModule, MatIconModule, PhotoPicker, SubmitButton, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .error {
      margin: var(--space-4) 0 0;
      color: var(--color-error);
      font-size: 0.875rem;
    }
  `,
  template: `
    <form novalidate (submit)="save($event)">
      <div class="app-dialog-header">
        <h2 mat-dialog-title>{{ 'photo.myPhotoTitle' | transloco }}</h2>
        <button mat-icon-button type="button" [mat-dialog-close]="undefined" [attr.aria-label]="'common.actions.close' | transloco">
          <mat-icon>close</mat-icon>
        </button>
      </div>
      <mat-dialog-content>
        <app-photo-picker [currentSrc]="user()?.photo ?? null" [kind]="kind()" [name]="fullName()" [(change)]="change" />
        @if (error(); as text) {
          <p class="error" role="alert">{{ text }}</p>
        }
      </mat-dialog-content>
      <mat-dialog-actions align="end">
        <button mat-button type="button" [mat-dialog-close]="undefined">{{ 'common.actions.cancel' | transloco }}</button>
        <app-submit-button class="save" [busy]="saving()" [disabled]="change() === null">{{ 'common.actions.save' | transloco }}</app-submit-button>
      </mat-dialog-actions>
    </form>
  `,
})
export class MyPhotoDialog {
  private readonly auth = inject(AuthService);
  private readonly photoService = inject(PhotoService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly dialogRef = inject<MatDialogRef<MyPhotoDialog, boolean>>(MatDialogRef);

  protected readonly user = this.auth.user;
  protected readonly kind = computed<AvatarKind>(() => (this.auth.hasRole('doctor') ? 'doctor' : 'staff'));
  protected readonly fullName = computed(() => {
    const user = this.user();
    return `${user?.first_name ?? ''} ${user?.last_name ?? ''}`.trim();
  });
  protected readonly change = signal<PhotoChange>(null);
  protected readonly saving = signal(false);
  protected readonly error = signal<string | null>(null);

  protected async save(event: Event): Promise<void> {
    event.preventDefault();
    if (this.change() === null || this.saving()) {
      return;
    }
    this.saving.set(true);
    this.error.set(null);
    const failure = await this.photoService.apply(PhotoTargets.me(), this.change());
    this.saving.set(false);
    if (failure !== null) {
      this.error.set(failure);
      return;
    }
    // So that the frame's chip shows the new photo.
    this.auth.refreshUser();
    this.successNotifier.show(translate('photo.saved'));
    this.dialogRef.close(true);
  }
}
