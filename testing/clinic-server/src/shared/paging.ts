import type { FastifyRequest } from 'fastify';
import { isCalendarDate } from './clinic-clock.ts';
import { invalidField, notFound } from './errors.ts';
import { serverOrigin } from './urls.ts';

export interface Page<T> {
  count: number;
  next: string | null;
  previous: string | null;
  results: T[];
}

export const DEFAULT_PAGE_SIZE = 20;
// Pickers and the ward set-up ask for a few hundred rows at once.
export const MAX_PAGE_SIZE = 1000;

function pageSize(raw: string | null): number {
  if (raw === null || !/^\d+$/.test(raw)) return DEFAULT_PAGE_SIZE;
  const size = Number(raw);
  return size < 1 ? DEFAULT_PAGE_SIZE : Math.min(size, MAX_PAGE_SIZE);
}

/**
 * One page of `rows` as the list envelope, each row of it written by
 * `answer` when given. `page` counts from 1; a page that is not a positive
 * integer or lies past the last page is a 404 "Invalid page.", except that an
 * empty list still has an (empty) first page. A `page_size` that is not a
 * positive integer falls back to the default.
 */
export function paginate<T>(request: FastifyRequest, rows: readonly T[]): Page<T>;
export function paginate<T, U>(request: FastifyRequest, rows: readonly T[], answer: (row: T) => U): Page<U>;
export function paginate<T, U>(request: FastifyRequest, rows: readonly T[], answer?: (row: T) => U): Page<T | U> {
  const url = new URL(request.url, serverOrigin(request));
  const size = pageSize(url.searchParams.get('page_size'));
  const rawPage = url.searchParams.get('page');
  const page = rawPage === null ? 1 : /^\d+$/.test(rawPage) ? Number(rawPage) : NaN;
  const lastPage = Math.max(1, Math.ceil(rows.length / size));
  if (!Number.isInteger(page) || page < 1 || page > lastPage) throw notFound('invalid_page');

  const linkTo = (target: number): string => {
    const link = new URL(url);
    // The first page's address carries no page number, as the real server writes it.
    if (target === 1) link.searchParams.delete('page');
    else link.searchParams.set('page', String(target));
    return link.toString();
  };

  const shown = rows.slice((page - 1) * size, page * size);
  return {
    count: rows.length,
    next: page < lastPage ? linkTo(page + 1) : null,
    previous: page > 1 ? linkTo(page - 1) : null,
    results: answer ? shown.map(answer) : shown,
  };
}

/**
 * Compares two records the latest first by `field`, an instant or a day
 * written by toISOString (which sorts as text), the newer record first on a tie.
 */
export function latestFirst<K extends string>(field: K): (a: { id: number } & Record<K, string>, b: { id: number } & Record<K, string>) => number {
  return (a, b) => (a[field] < b[field] ? 1 : a[field] > b[field] ? -1 : b.id - a.id);
}

function queryValue(request: FastifyRequest, name: string): string {
  const value = (request.query as Record<string, unknown> | undefined)?.[name];
  return typeof value === 'string' ? value.trim() : '';
}

/** A text parameter of a list's query; '' when it is absent. */
export function textParam(request: FastifyRequest, name: string): string {
  return queryValue(request, name);
}

/**
 * A choice filter: null (no filter) when absent or empty, else one of
 * `allowed`; anything else is refused with 400 on the parameter, so a
 * misspelt filter never passes for "all".
 */
export function choiceParam<T extends string>(request: FastifyRequest, name: string, allowed: readonly T[]): T | null {
  const value = queryValue(request, name);
  if (value === '') return null;
  if (!allowed.includes(value as T)) throw invalidField(name, 'invalid_choice');
  return value as T;
}

/** A yes/no filter written "true" or "false"; null when absent or empty. */
export function flagParam(request: FastifyRequest, name: string): boolean | null {
  const value = choiceParam(request, name, ['true', 'false']);
  return value === null ? null : value === 'true';
}

/** A filter on a record id; null when absent or empty. */
export function idParam(request: FastifyRequest, name: string): number | null {
  const value = queryValue(request, name);
  if (value === '') return null;
  if (!/^\d+$/.test(value)) throw invalidField(name, 'invalid_choice');
  return Number(value);
}

/** A day filter (YYYY-MM-DD); null when absent or empty, 400 when it is no calendar day. */
export function dayParam(request: FastifyRequest, name: string): string | null {
  const value = queryValue(request, name);
  if (value === '') return null;
  if (!isCalendarDate(value)) throw invalidField(name, 'invalid_date');
  return value;
}
