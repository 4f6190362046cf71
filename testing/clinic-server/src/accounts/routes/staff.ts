import type { FastifyInstance } from 'fastify';
import { setAccountPhoto, setMemberPassword, uploadedPhoto } from './accounts.ts';
import {
  addStaffAccount,
  checkEmailFree,
  editableRoles,
  isStaffAccount,
  keepAnAdmin,
  newAccountFields,
  staffById,
  staffRecord,
} from '../staff.ts';
import { bodyOf, requiredEmail, requiredText } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { flagParam, paginate, textParam } from '../../shared/paging.ts';
import { checkNewPassword } from '../../shared/passwords.ts';
import { bySearch, CLINIC_ADMIN, requireRole } from '../../shared/rules.ts';

/** The clinic's staff accounts; every call is the administrator's, whatever the client shows. */
export async function staffRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const accounts = () => store.data.accounts;
  const admin = (request: Parameters<typeof signedIn>[0]) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    return account;
  };

  app.get('/accounts/staff/', async (request) => {
    const caller = admin(request);
    let rows = [...accounts().values()].filter((account) => account.clinic === caller.clinic && isStaffAccount(account));
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((account) => account.is_active === active);
    rows = bySearch(rows, textParam(request, 'search'), (account) => ({
      texts: [account.first_name, account.last_name, account.username, account.email],
    }));
    rows.sort(
      (a, b) => a.last_name.localeCompare(b.last_name, 'fr') || a.first_name.localeCompare(b.first_name, 'fr') || a.id - b.id,
    );
    return paginate(request, rows, (account) => staffRecord(request, account));
  });

  app.post('/accounts/staff/', async (request, reply) => {
    const caller = admin(request);
    const body = bodyOf(request);
    const fields = newAccountFields(accounts(), body);
    const roles = editableRoles(body);
    if (roles.length === 0) throw invalidField('roles', 'roles_required');
    const clinic = store.clinic(caller.clinic!);
    const account = addStaffAccount(accounts(), caller.clinic!, fields, roles, clinic?.locale ?? 'fr');
    return reply.code(201).send(staffRecord(request, account));
  });

  app.get<{ Params: { id: string } }>('/accounts/staff/:id/', async (request) => {
    const caller = admin(request);
    return staffRecord(request, staffById(accounts(), caller, request.params.id));
  });

  // Names and e-mail only: the user name never changes, roles and password have their own calls.
  app.patch<{ Params: { id: string } }>('/accounts/staff/:id/', async (request) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    const body = bodyOf(request);
    const changes: { first_name?: string; last_name?: string; email?: string } = {};
    for (const field of ['first_name', 'last_name'] as const) {
      if (field in body) {
        changes[field] = requiredText(body, field).trim();
        if (changes[field] === '') throw requiredField(field);
      }
    }
    if ('email' in body) {
      changes.email = requiredEmail(body).trim();
      checkEmailFree(accounts(), changes.email, 'email', account.id);
    }
    Object.assign(account, changes);
    return staffRecord(request, account);
  });

  // The editable roles are replaced; "doctor" and "patient" stay as they were.
  app.post<{ Params: { id: string } }>('/accounts/staff/:id/role/', async (request) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    const editable = editableRoles(bodyOf(request));
    const kept = account.roles.filter((role) => role === 'doctor' || role === 'patient');
    const roles = [...editable, ...kept];
    if (!roles.some((role) => role !== 'patient')) throw invalidField('roles', 'roles_required');
    if (!roles.includes('clinic_admin')) keepAnAdmin(accounts(), account);
    account.roles = roles;
    return staffRecord(request, account);
  });

  app.post<{ Params: { id: string } }>('/accounts/staff/:id/reset-password/', async (request, reply) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    if (account.id === caller.id) throw refused('cannot_reset_self');
    const password = requiredText(bodyOf(request), 'new_password');
    checkNewPassword(password, 'new_password');
    // Ends the member's sessions: their refresh tokens are spent.
    setMemberPassword(context, account, password);
    return reply.code(204).send();
  });

  app.post<{ Params: { id: string } }>('/accounts/staff/:id/deactivate/', async (request) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    if (account.id === caller.id) throw refused('cannot_deactivate_self');
    keepAnAdmin(accounts(), account);
    account.is_active = false;
    // An inactive account's access tokens are refused at once; its refresh tokens are spent too.
    store.revokeRefreshTokensOf(account.id);
    return staffRecord(request, account);
  });

  app.post<{ Params: { id: string } }>('/accounts/staff/:id/reactivate/', async (request) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    account.is_active = true;
    return staffRecord(request, account);
  });

  app.post<{ Params: { id: string } }>('/accounts/staff/:id/photo/', async (request) => {
    const caller = admin(request);
    const account = staffById(accounts(), caller, request.params.id);
    setAccountPhoto(store, account, await uploadedPhoto(request));
    return staffRecord(request, account);
  });

  app.delete<{ Params: { id: string } }>('/accounts/staff/:id/photo/', async (request, reply) => {
    const caller = admin(request);
    setAccountPhoto(store, staffById(accounts(), caller, request.params.id), null);
    return reply.code(204).send();
  });
}
