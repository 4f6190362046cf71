import { ChangeDetectionStrategy, Component, Signal, computed, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { EmptyState } from '../display/empty-state';
import { LoadFailure } from '../display/load-failure';
import { toApiError } from '../http/api-error';
import { ApiResource } from './api-resource';

/** What the empty state reads of a paged list: whether its page lies past the last one, and the way to another page. */
export interface ListPaging {
  readonly pastLastPage: Signal<boolean>;
  showPage(page: number): void;
}

/**
 * The empty state of a list, which tells a failed load apart from an empty
 * list: "No patients yet" after a network failure would have a receptionist
 * register a patient who already exists. The list stays empty either way;
 * a failure shows its reason and a way to try again. A page past the last
 * one (a kept address of a list that has since shrunk) is no failure, and
 * trying it again would fail again: the list shows its empty state with the
 * way back to page 1.
 */
@Component({
  selector: 'app-list-empty-state',
  imports: [EmptyState, LoadFailure, MatButtonModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    @if (paging()?.pastLastPage()) {
      <app-empty-state [icon]="icon()" [message]="message()" [padded]="padded()">
        <button mat-stroked-button type="button" class="first-page" (click)="paging()?.showPage(1)">
          <mat-icon>first_page</mat-icon>
          {{ 'common.actions.firstPage' | transloco }}
        </button>
      </app-empty-state>
    } @else if (failure(); as reason) {
      <app-load-failure [message]="reason" [padded]="padded()" (retry)="resource().reload()" />
    } @else {
      <app-empty-state [icon]="icon()" [message]="message()" [padded]="padded()" />
    }
  `,
})
export class ListEmptyState {
  readonly resource = input.required<Pick<ApiResource<unknown>, 'error' | 'reload'>>();
  /** The list's pages, for a list read a page at a time. */
  readonly paging = input<ListPaging>();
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
