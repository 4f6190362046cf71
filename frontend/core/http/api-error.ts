import { HttpErrorResponse } from '@angular/common/http';
import { translate } from '@jsverse/transloco';

/** A failure ready to show: pages put `message` under `field` when they have that field. */
export interface ApiError {
  code: number | string;
  message: string;
  field: string | null;
  // A server body is kept whole, with any flag a page reads beside the three fields.
  [member: string]: unknown;
}

/** The list envelope of every list call; the client reads `count` and `results`. */
export interface PagedList<T> {
  count: number;
  next: string | null;
  previous: string | null;
  results: T[];
}

function isServerError(body: unknown): body is ApiError {
  return typeof body === 'object' && body !== null && typeof (body as { message?: unknown }).message === 'string';
}

// Tested in this order: 504 is a time-out before it is a server error.
function statusKey(status: number): string {
  if (status === 0) return 'httpErrors.unreachable';
  if (status === 401) return 'httpErrors.sessionExpired';
  if (status === 403) return 'httpErrors.forbidden';
  if (status === 404) return 'httpErrors.notFound';
  if (status === 408 || status === 504) return 'httpErrors.timeout';
  if (status === 413) return 'httpErrors.tooLarge';
  if (status === 429) return 'httpErrors.tooManyRequests';
  if (status >= 500) return 'httpErrors.serverError';
  return 'httpErrors.unexpected';
}

/**
 * Turns whatever a call failed with into the one error shape pages show. A
 * server body with a text `message` wins: the server knows better than a
 * status what went wrong. Otherwise the page's context sentence says what
 * failed and the status text says why.
 */
export function toApiError(error: unknown, context: string): ApiError {
  if (!(error instanceof HttpErrorResponse)) {
    return { code: 0, message: context, field: null };
  }
  if (isServerError(error.error)) {
    return error.error;
  }
  const reason = translate(statusKey(error.status), { status: error.status });
  return { code: error.status, message: `${context} ${reason}`, field: null };
}
