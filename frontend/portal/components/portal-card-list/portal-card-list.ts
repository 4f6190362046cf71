import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, TemplateRef, contentChild, input } from '@angular/core';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe } from '@jsverse/transloco';

import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { ListPageState } from '../../../core/lists/list-page-state';

/**
 * A portal list: the title with the page's actions (`[listActions]`), what
 * the page shows above the list (its other content), then a spinner, the
 * empty state (with the reason and a retry after a failed load, the way back
 * to page 1 past the last page) or one card per record and the paginator. Cards on every window size; the page draws
 * each one as the content's template `<ng-template #card let-row>…</ng-template>`.
 */
@Component({
  selector: 'app-portal-card-list',
  imports: [ListEmptyState, MatPaginatorModule, MatProgressSpinnerModule, NgTemplateOutlet, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrl: '../../../core/lists/list-page.scss',
  styles: `
    .portal-cards {
      display: flex;
      flex-direction: column;
      gap: var(--space-3);
      margin-bottom: var(--space-3);
    }
  `,
  template: `
    <header class="page-header">
      <h1>{{ title() | transloco }}</h1>
      <ng-content select="[listActions]" />
    </header>
    <ng-content />
    @if (list().isLoading()) {
      <div class="list-spinner"><mat-spinner diameter="32" /></div>
    } @else if (list().rows().length === 0) {
      <app-list-empty-state
        [resource]="list().resource"
        [paging]="list()"
        [icon]="emptyIcon()"
        [message]="emptyMessage() | transloco"
        [padded]="padded()"
      />
    } @else {
      <div class="portal-cards">
        @for (row of list().rows(); track row.id) {
          <ng-container *ngTemplateOutlet="card(); context: { $implicit: row }" />
        }
      </div>
      <mat-paginator
        [length]="list().totalCount()"
        [pageSize]="list().pageSize"
        [pageIndex]="list().page() - 1"
        [hidePageSize]="true"
        (page)="list().onPageChange($event)"
      />
    }
  `,
})
export class PortalCardList<T extends { id: number }> {
  /** Dictionary keys of the title and of the empty list. */
  readonly title = input.required<string>();
  readonly emptyMessage = input.required<string>();
  readonly emptyIcon = input.required<string>();
  readonly padded = input(true);

  readonly list = input.required<ListPageState<T>>();

  protected readonly card = contentChild.required<string, TemplateRef<{ $implicit: T }>>('card', { read: TemplateRef });
}
