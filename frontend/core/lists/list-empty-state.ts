import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { EmptyState } from '../display/empty-state';
import { toApiError } from '../http/api-error';
import { ApiResource } from './api-resource';

/**
 * The empty state of a list, which tells a failed load apart from an empty
 * list: "No patients yet" after a network failure would have a receptionist
 * register a patient who already exists. The list stays empty either way;
 * a failure shows its reason and a way to try again.
 */
@Component({
  selector: 'app-list-empty-state',
  imports: [EmptyState, MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (failure(); as reason) {
      <app-empty-state icon="cloud_off" [message]="reason" [padded]="padded()" role="alert">
        <button mat-stroked-button type="button" (click)="resource().reload()">
          <mat-icon>refresh</mat-icon>
          {{ 'common.actions.retry' | transloco }}
        </button>
      </app-empty-state>
    } @else {
      <app-empty-state [icon]="icon()" [message]="message()" [padded]="padded()" />
    }
  `,
})
export class ListEmptyState {
  readonly resource = input.required<Pick<ApiResource<unknown>, 'error' | 'reload'>>();
  readonly icon = input.required<string>();
  readonly message = input.required<string>();
  readonly padded = input(true);
  /** The sentence that opens the failure message; the list's own, when it has one. */
  readonly errorContext = input<string>();

  protected readonly failure = computed(() => {
    const error = this.resource().error();
    return error === undefined ? null : toApiError(error, this.errorContext() ?? translate('common.loadError')).message;
  });
}
