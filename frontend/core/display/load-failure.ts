import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { EmptyState } from './empty-state';

/** What a failed read shows in place of its content: the reason, and a way to try again. */
@Component({
  selector: 'app-load-failure',
  imports: [EmptyState, MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-empty-state icon="cloud_off" [message]="message()" [padded]="padded()" role="alert">
      <button mat-stroked-button type="button" class="retry" (click)="retry.emit()">
        <mat-icon>refresh</mat-icon>
        {{ 'common.actions.retry' | transloco }}
      </button>
    </app-empty-state>
  `,
})
export class LoadFailure {
  /** The reason, already in words (an ApiError message). */
  readonly message = input.required<string>();
  readonly padded = input(true);
  readonly retry = output();
}
