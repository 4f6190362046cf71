import type { FastifyRequest } from 'fastify';
import { invalidField, requiredField } from './errors.ts';

/** The JSON body as an object; anything else counts as an empty one. */
export function bodyOf(request: FastifyRequest): Record<string, unknown> {
  const body = request.body;
  return typeof body === 'object' && body !== null && !Array.isArray(body)
    ? (body as Record<string, unknown>)
    : {};
}

/** A text member that must be present and non-empty, taken as sent. */
export function requiredText(body: Record<string, unknown>, field: string): string {
  const value = body[field];
  if (value === undefined || value === null || value === '') throw requiredField(field);
  if (typeof value !== 'string') throw invalidField(field);
  return value;
}

/** A text member that may be absent or null, which reads as empty. */
export function optionalText(body: Record<string, unknown>, field: string): string {
  const value = body[field];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw invalidField(field);
  return value;
}

/** A member that must hold one of `allowed`. */
export function requiredChoice<T extends string>(body: Record<string, unknown>, field: string, allowed: readonly T[]): T {
  const value = body[field];
  if (value === undefined || value === null || value === '') throw requiredField(field);
  if (typeof value !== 'string' || !allowed.includes(value as T)) throw invalidField(field, 'invalid_choice');
  return value as T;
}

/**
 * A number member, sent as a JSON number or as its decimal text; null when
 * absent or null. The empty text is no number: a numeric field refuses it.
 */
export function numberOf(body: Record<string, unknown>, field: string): number | null {
  const value = body[field];
  if (value === undefined || value === null) return null;
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  if (typeof value === 'string' && /^\s*-?\d+(?:\.\d+)?\s*$/.test(value)) return Number(value);
  throw invalidField(field, 'invalid_number');
}

/** A number member that must be given. */
export function requiredNumber(body: Record<string, unknown>, field: string): number {
  const value = body[field] === '' ? null : numberOf(body, field);
  if (value === null) throw requiredField(field);
  return value;
}

/** A yes/no member; `fallback` when absent or null. */
export function optionalFlag(body: Record<string, unknown>, field: string, fallback: boolean): boolean {
  const value = body[field];
  if (value === undefined || value === null) return fallback;
  if (typeof value !== 'boolean') throw invalidField(field);
  return value;
}

// Close to the client's own rule; the server only needs to refuse nonsense.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function requiredEmail(body: Record<string, unknown>, field = 'email'): string {
  const value = requiredText(body, field);
  if (!EMAIL.test(value)) throw invalidField(field, 'invalid_email');
  return value;
}
