import { ChangeDetectionStrategy, Component, Signal, computed, effect, input, signal, untracked } from '@angular/core';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { translate } from '@jsverse/transloco';

import { LoadFailure } from '../display/load-failure';
import { toApiError } from '../http/api-error';
import { ApiRequest, apiResource } from '../lists/api-resource';

/** Where a dialog that opens a record stands: reading it, failed to, or showing its form. */
export type RecordOpeningStatus = 'loading' | 'failed' | 'ready';

export interface RecordOpening<T> {
  readonly status: Signal<RecordOpeningStatus>;
  /** The form and its Save button show: at once for a new record, else once the record was read. */
  readonly ready: Signal<boolean>;
  /** Why the read failed, in words; null unless it failed. */
  readonly failure: Signal<string | null>;
  /** The record as last read; null for a new record until it is read, and after a failed read. */
  readonly value: Signal<T | null>;
  /** Reads the record again after a failure. */
  retry(): void;
  /**
   * Reads the record again after a change made elsewhere (a status moved by
   * the server) and fills the form anew from the answer, discarding what was
   * typed: the spinner shows meanwhile, and a failure, as on opening, shows
   * its reason instead of a form that could be saved over the record.
   * Nothing happens while there is no record to read.
   */
  reload(): void;
}

export interface RecordOpeningOptions<T> {
  /**
   * The record's address, or nothing for a dialog that creates one. Read
   * again whenever a signal it reads changes; only the first answer fills the form.
   */
  read: () => ApiRequest;
  /** Fills the form's model from the record, once, before the form shows. */
  fill: (record: T) => void;
}

/**
 * How a create-or-edit dialog opens the record it was given by `{id}`: a
 * spinner while it reads, then the form filled from the record. A failed
 * read shows its reason and a retry, and neither the form nor its Save
 * button, so that an empty form can never be saved over the stored record.
 * Create it while the dialog is built; the template shows
 * `<app-record-opening [opening]="opening" />` until `ready()`.
 */
export function openRecord<T>(options: RecordOpeningOptions<T>): RecordOpening<T> {
  const resource = apiResource<T | null>(options.read, { defaultValue: null });
  // Nothing to read: the dialog creates a record, its empty form is ready.
  const filled = signal(untracked(options.read) == null);

  effect(() => {
    const record = resource.value();
    if (record !== null && !untracked(filled)) {
      untracked(() => options.fill(record));
      filled.set(true);
    }
  });

  const status = computed<RecordOpeningStatus>(() => {
    if (filled()) {
      return 'ready';
    }
    return resource.error() === undefined ? 'loading' : 'failed';
  });
  return {
    status,
    ready: computed(() => status() === 'ready'),
    failure: computed(() =>
      status() === 'failed' ? toApiError(resource.error(), translate('common.recordLoadError')).message : null,
    ),
    value: resource.value,
    retry: () => resource.reload(),
    reload: () => {
      if (untracked(options.read) == null) {
        return;
      }
      filled.set(false);
      resource.reload();
    },
  };
}

/** The place of a dialog's form until the record is read: the spinner, or the failure with its retry. */
@Component({
  selector: 'app-record-opening',
  imports: [LoadFailure, MatProgressSpinnerModule],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .loading {
      display: flex;
      justify-content: center;
      padding: var(--space-8) 0;
    }
  `,
  template: `
    @switch (opening().status()) {
      @case ('loading') {
        <div class="loading"><mat-spinner diameter="32" /></div>
      }
      @case ('failed') {
        <app-load-failure [message]="opening().failure() ?? ''" [padded]="false" (retry)="opening().retry()" />
      }
    }
  `,
})
export class RecordOpeningState {
  readonly opening = input.required<RecordOpening<unknown>>();
}
