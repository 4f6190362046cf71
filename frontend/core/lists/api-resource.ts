import { httpResource } from '@angular/common/http';
import { Signal, computed } from '@angular/core';

export type QueryValue = string | number | boolean;

/** A full address, an address with query parameters, or nothing when no request is wanted now. */
export type ApiRequest = string | { url: string; params?: Readonly<Record<string, QueryValue>> } | null | undefined;

export interface ApiResource<T> {
  /** The last answer; the default until one arrives, after a failure and while a changed request loads. */
  readonly value: Signal<T>;
  readonly isLoading: Signal<boolean>;
  /** The failure of the last load (an HttpErrorResponse for an HTTP answer), else undefined. */
  readonly error: Signal<unknown>;
  /** Asks the same request again; does nothing while idle or while a load runs. */
  reload(): void;
}

export interface ApiResourceOptions<T> {
  defaultValue: T;
}

/**
 * A GET that follows the page's reactive state: the request function runs
 * again whenever a signal it read changes, and each run starts a new load
 * that cancels the one in flight. Call it while the page is built; it ends
 * with the page.
 */
export function apiResource<T>(request: () => ApiRequest, options: ApiResourceOptions<T>): ApiResource<T>;
export function apiResource<T>(request: () => ApiRequest): ApiResource<T | undefined>;
export function apiResource<T>(request: () => ApiRequest, options?: ApiResourceOptions<T>): ApiResource<T | undefined> {
  const defaultValue = options?.defaultValue;
  const resource = httpResource<T>(
    () => {
      const wanted = request();
      return typeof wanted === 'string' ? { url: wanted } : (wanted ?? undefined);
    },
    { defaultValue },
  );
  return {
    // Angular's resource throws when its value is read after a failure; a
    // page must keep rendering its default (an empty list) instead.
    value: computed(() => (resource.status() === 'error' ? defaultValue : resource.value())),
    isLoading: resource.isLoading,
    // A retry in flight has not failed (yet): the page shows its spinner, not the old failure.
    error: computed(() => (resource.isLoading() ? undefined : resource.error())),
    reload: () => {
      resource.reload();
    },
  };
}
