import { ChangeDetectionStrategy, Component, DestroyRef, ElementRef, computed, inject, signal } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { Router } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { apiResource } from '../../../core/lists/api-resource';
import { inAppPath } from '../../../core/routing/in-app-path';
import {
  SEARCH_DEBOUNCE_MS,
  SEARCH_GROUP_LABELS,
  SEARCH_MIN_LENGTH,
  SEARCH_URL,
  SearchHit,
  SearchResults,
  emptySearchResults,
  groupsWithHits,
} from '../../data/search';

/**
 * The header's search box: what is typed goes to the server once typing
 * pauses, and the hits, grouped, open the page the server names for each.
 * Its text and hits outlive page changes until a hit is chosen.
 */
@Component({
  selector: 'app-global-search',
  imports: [MatFormFieldModule, MatIconModule, MatInputModule, MatProgressSpinnerModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './global-search.html',
  styleUrl: './global-search.scss',
  host: {
    '(document:keydown.escape)': 'close()',
    '(document:click)': 'closeFromOutside($event)',
  },
})
export class GlobalSearch {
  private readonly router = inject(Router);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);

  /** The text in the field, as typed. */
  readonly queryInput = signal('');
  /** The trimmed text last sent (or to be sent). */
  readonly submittedQuery = signal('');
  readonly panelOpen = signal(false);
  /** Whether a typed text is waiting out the pause before it is sent. */
  private readonly waiting = signal(false);
  private timer: ReturnType<typeof setTimeout> | undefined;

  readonly searchResource = apiResource<SearchResults>(
    () => {
      const q = this.submittedQuery();
      return q.length >= SEARCH_MIN_LENGTH ? { url: SEARCH_URL, params: { q } } : null;
    },
    { defaultValue: emptySearchResults() },
  );

  protected readonly groups = computed(() => groupsWithHits(this.searchResource.value()));
  protected readonly labels = SEARCH_GROUP_LABELS;
  protected readonly panelShown = computed(() => this.panelOpen() && this.queryInput().length >= SEARCH_MIN_LENGTH);
  /**
   * An answer is on its way: loading, or a text long enough to be sent is
   * waiting out the pause. "No results" would then be a guess.
   */
  protected readonly answerPending = computed(() => this.searchResource.isLoading() || this.waiting());

  constructor() {
    inject(DestroyRef).onDestroy(() => clearTimeout(this.timer));
  }

  protected onInput(text: string): void {
    this.queryInput.set(text);
    this.panelOpen.set(true);
    clearTimeout(this.timer);
    const trimmed = text.trim();
    this.waiting.set(trimmed.length >= SEARCH_MIN_LENGTH && trimmed !== this.submittedQuery());
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.waiting.set(false);
      this.submittedQuery.set(trimmed);
    }, SEARCH_DEBOUNCE_MS);
  }

  protected onFocus(): void {
    if (this.queryInput().length >= SEARCH_MIN_LENGTH) {
      this.panelOpen.set(true);
    }
  }

  /** Hides the panel; the text and the last hits stay for the next focus. */
  close(): void {
    this.panelOpen.set(false);
  }

  protected closeFromOutside(event: Event): void {
    if (!(event.target instanceof Node) || !this.host.nativeElement.contains(event.target)) {
      this.close();
    }
  }

  protected choose(hit: SearchHit): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    this.waiting.set(false);
    this.panelOpen.set(false);
    this.queryInput.set('');
    this.submittedQuery.set('');
    // The route comes from the server: it may only lead within the client.
    void this.router.navigate([inAppPath(hit.route)], { queryParams: hit.query_params ?? {} });
  }
}
