import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';
import type { PasswordHash } from '../model/accounts.ts';
import { invalidField } from './errors.ts';

// A low work factor: the store is re-seeded before many tests and holds only
// demo accounts, yet passwords are still never kept as readable text.
const COST = { N: 1024, r: 8, p: 1 } as const;
const LENGTH = 32;

export function hashPassword(password: string): PasswordHash {
  const salt = randomBytes(16);
  return { salt, hash: scryptSync(password, salt, LENGTH, COST) };
}

export function verifyPassword(password: string, stored: PasswordHash): boolean {
  const candidate = scryptSync(password, stored.salt, LENGTH, COST);
  return timingSafeEqual(candidate, stored.hash);
}

const COMMON_PASSWORDS = new Set([
  'password',
  'password1',
  'motdepasse',
  'azertyuiop',
  'qwertyuiop',
  'azerty123',
  'iloveyou',
  'admin123',
  'bienvenue',
  'abcdefgh',
  'sunshine',
  'football',
]);

/**
 * The rules every new password meets (the client's hint announces them and
 * leaves them to the server): 400 on `field` for the first one broken.
 */
export function checkNewPassword(password: string, field: string): void {
  if (password.length < 8) throw invalidField(field, 'password_too_short');
  if (/^\d+$/.test(password)) throw invalidField(field, 'password_entirely_numeric');
  if (COMMON_PASSWORDS.has(password.toLowerCase())) throw invalidField(field, 'password_too_common');
}
