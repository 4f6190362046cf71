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

// Close to the client's own rule; the server only needs to refuse nonsense.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function requiredEmail(body: Record<string, unknown>, field = 'email'): string {
  const value = requiredText(body, field);
  if (!EMAIL.test(value)) throw invalidField(field, 'invalid_email');
  return value;
}
