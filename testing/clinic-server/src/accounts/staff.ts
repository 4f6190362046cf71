/**
 * Staff accounts: who counts as staff, the roles an administrator gives
 * here, the fields of a new account, and the rule that a clinic never loses
 * its last active administrator.
 */
import type { FastifyRequest } from 'fastify';
import { type Account, type Role, ROLES } from '../model/accounts.ts';
import { requiredEmail, requiredText } from '../shared/body.ts';
import { invalidField, notFound, refused, requiredField } from '../shared/errors.ts';
import { checkNewPassword, hashPassword } from '../shared/passwords.ts';
import { addAccount, pathId } from '../shared/rules.ts';
import { mediaUrl } from '../shared/urls.ts';

/** The roles given on the staff screens, in their display order; "doctor" comes with a doctor profile, "patient" with the portal. */
export const EDITABLE_STAFF_ROLES: readonly Role[] = ['secretary', 'accountant', 'clinic_admin', 'pharmacist', 'lab_technician', 'nurse'];

/** Every account of a clinic but those that are only a patient's portal account. */
export function isStaffAccount(account: Account): boolean {
  return !(account.roles.length > 0 && account.roles.every((role) => role === 'patient'));
}

export function primaryRole(account: Account): Role | null {
  return ROLES.find((role) => account.roles.includes(role)) ?? null;
}

export function staffRecord(request: FastifyRequest, account: Account) {
  return {
    id: account.id,
    username: account.username,
    first_name: account.first_name,
    last_name: account.last_name,
    email: account.email,
    photo: mediaUrl(request, account.photo),
    roles: [...account.roles],
    role: primaryRole(account),
    is_active: account.is_active,
    doctor_id: account.doctor_id,
  };
}

/** The staff account of a path's `{id}` in the caller's clinic; 404 for any other. */
export function staffById(accounts: Map<number, Account>, caller: Account, rawId: string): Account {
  const account = accounts.get(pathId(rawId));
  if (!account || account.clinic !== caller.clinic || !isStaffAccount(account)) throw notFound();
  return account;
}

/** The roles of a body member: a list of the editable roles, each once, in the order sent. */
export function editableRoles(body: Record<string, unknown>, field = 'roles'): Role[] {
  const value = body[field];
  if (value === undefined || value === null) throw requiredField(field);
  if (!Array.isArray(value)) throw invalidField(field);
  const roles: Role[] = [];
  for (const role of value) {
    if (typeof role !== 'string' || !(ROLES as readonly string[]).includes(role)) throw invalidField(field, 'invalid_choice');
    if (!EDITABLE_STAFF_ROLES.includes(role as Role)) throw invalidField(field, 'role_not_editable');
    if (!roles.includes(role as Role)) roles.push(role as Role);
  }
  return roles;
}

/** Active administrators of the clinic, `except` one account left out. */
export function activeAdminCount(accounts: Map<number, Account>, clinic: number | null, except: number): number {
  let count = 0;
  for (const account of accounts.values()) {
    if (account.clinic === clinic && account.id !== except && account.is_active && account.roles.includes('clinic_admin')) count++;
  }
  return count;
}

/** 400 when taking `account` out of the active administrators would leave its clinic without one. */
export function keepAnAdmin(accounts: Map<number, Account>, account: Account): void {
  if (account.is_active && account.roles.includes('clinic_admin') && activeAdminCount(accounts, account.clinic, account.id) === 0) {
    throw refused('last_admin');
  }
}

// As the real server's user names: letters, digits and @ . + - _.
const USERNAME = /^[\p{L}\p{N}_.@+-]{1,150}$/u;

function usernameTaken(accounts: Map<number, Account>, username: string): boolean {
  const wanted = username.toLowerCase();
  for (const account of accounts.values()) if (account.username.toLowerCase() === wanted) return true;
  return false;
}

/** 400 on `field` when another account holds the address (case and outer blanks aside). */
export function checkEmailFree(accounts: Map<number, Account>, email: string, field: string, except: number | null = null): void {
  const wanted = email.trim().toLowerCase();
  for (const account of accounts.values()) {
    if (account.id !== except && account.email.trim().toLowerCase() === wanted) throw invalidField(field, 'email_taken', { email: email.trim() });
  }
}

export interface NewAccountFields {
  username: string;
  email: string;
  first_name: string;
  last_name: string;
  password: string;
}

/**
 * The members of a new account, each checked in the order of the forms
 * that send them; `fields` renames them where a body uses other keys.
 * Nothing is stored: the caller checks everything else before adding.
 */
export function newAccountFields(
  accounts: Map<number, Account>,
  body: Record<string, unknown>,
  fields: Partial<Record<keyof NewAccountFields, string>> = {},
): NewAccountFields {
  const key = (name: keyof NewAccountFields) => fields[name] ?? name;
  const username = requiredText(body, key('username')).trim();
  if (!USERNAME.test(username)) throw invalidField(key('username'), 'invalid_username');
  if (usernameTaken(accounts, username)) throw invalidField(key('username'), 'username_taken');
  const first_name = requiredText(body, key('first_name')).trim();
  if (first_name === '') throw requiredField(key('first_name'));
  const last_name = requiredText(body, key('last_name')).trim();
  if (last_name === '') throw requiredField(key('last_name'));
  const email = requiredEmail(body, key('email')).trim();
  checkEmailFree(accounts, email, key('email'));
  const password = requiredText(body, key('password'));
  checkNewPassword(password, key('password'));
  return { username, email, first_name, last_name, password };
}

/** Adds an active account of the clinic with these checked fields. */
export function addStaffAccount(
  accounts: Map<number, Account>,
  clinic: number,
  fields: NewAccountFields,
  roles: Role[],
  language: Account['language'],
): Account {
  return addAccount(accounts, {
    username: fields.username,
    email: fields.email,
    first_name: fields.first_name,
    last_name: fields.last_name,
    photo: null,
    roles,
    language,
    clinic,
    doctor_id: null,
    is_active: true,
    password: hashPassword(fields.password),
  });
}
