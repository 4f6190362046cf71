import { ChangeDetectionStrategy, Component, computed, input } from '@angular/core';
import { translate } from '@jsverse/transloco';

import { EmptyState } from '../display/empty-state';
import { LoadFailure } from '../display/load-failure';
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
  imports: [EmptyState, LoadFailure],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (failure(); as reason) {
      <app-load-failure [message]="reason" [padded]="padded()" (retry)="resource().reload()" />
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
