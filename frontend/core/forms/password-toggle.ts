import { ChangeDetectionStrategy, Component, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

/**
 * The eye button in a password field's suffix:
 * `<input matInput [type]="toggle.inputType()" />` … `<app-password-toggle matSuffix #toggle />`.
 */
@Component({
  selector: 'app-password-toggle',
  imports: [MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <button
      mat-icon-button
      type="button"
      [attr.aria-label]="(hidden() ? 'common.showPassword' : 'common.hidePassword') | transloco"
      [attr.aria-pressed]="!hidden()"
      (click)="hidden.set(!hidden())"
    >
      <mat-icon>{{ hidden() ? 'visibility_off' : 'visibility' }}</mat-icon>
    </button>
  `,
})
export class PasswordToggle {
  readonly hidden = signal(true);

  inputType(): 'password' | 'text' {
    return this.hidden() ? 'password' : 'text';
  }
}
