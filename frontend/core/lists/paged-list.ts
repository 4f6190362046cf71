import type { PagedList } from '../http/api-error';

export type { PagedList };

/** List screens rely on the server's page size and never offer another. */
export const PAGE_SIZE = 20;

/** A fresh empty page on every call: no two lists share one to mutate. */
export function emptyPage<T>(): PagedList<T> {
  return { count: 0, next: null, previous: null, results: [] };
}
