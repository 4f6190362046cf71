import type { FastifyInstance } from 'fastify';
import { type Department, DEPARTMENT_STATUSES, DEPARTMENT_TYPES } from '../../model/doctors.ts';
import { bodyOf, optionalText, requiredChoice, requiredText } from '../../shared/body.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { choiceParam, flagParam, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, CLINIC_ADMIN, clinicRecordById, nextId, ofClinic, requireRole, STAFF_ROLES } from '../../shared/rules.ts';

export function departmentRecord(department: Department) {
  return {
    id: department.id,
    name: department.name,
    code: department.code,
    department_type: department.department_type,
    description: department.description,
    status: department.status,
  };
}

const NAME_MAX = 150;
const CODE_MAX = 30;

type DepartmentFields = Pick<Department, 'name' | 'code' | 'department_type' | 'description'>;

/** The four fields of a body, checked; on an update, only those sent. */
function departmentFields(
  body: Record<string, unknown>,
  departments: Department[],
  self: Department | null,
): Partial<DepartmentFields> {
  const fields: Partial<DepartmentFields> = {};
  const creating = self === null;
  if (creating || 'name' in body) {
    const name = requiredText(body, 'name').trim();
    if (name === '') throw requiredField('name');
    if (name.length > NAME_MAX) throw invalidField('name', 'max_length', { max: NAME_MAX });
    fields.name = name;
  }
  if (creating || 'code' in body) {
    const code = requiredText(body, 'code').trim();
    if (code === '') throw requiredField('code');
    if (code.length > CODE_MAX) throw invalidField('code', 'max_length', { max: CODE_MAX });
    // One code per department of the clinic, archived ones included; case aside.
    if (departments.some((other) => other !== self && other.code.toLowerCase() === code.toLowerCase())) {
      throw invalidField('code', 'department_code_taken', { code });
    }
    fields.code = code;
  }
  if (creating || 'department_type' in body) fields.department_type = requiredChoice(body, 'department_type', DEPARTMENT_TYPES);
  if (creating || 'description' in body) fields.description = optionalText(body, 'description');
  return fields;
}

/** Read by every staff role: the pickers of many pages list the departments. Changes are the administrator's. */
export async function departmentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const departments = () => store.data.departments;

  app.get('/departments/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    let rows = ofClinic(account, departments().values());
    const status = choiceParam(request, 'status', DEPARTMENT_STATUSES);
    if (status !== null) rows = rows.filter((department) => department.status === status);
    // Some pickers ask for `is_active` rather than `status`: both mean the same.
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((department) => (department.status === 'active') === active);
    rows = bySearch(rows, textParam(request, 'search'), (department) => ({ texts: [department.name, department.code] }));
    rows.sort((a, b) => a.name.localeCompare(b.name, 'fr') || a.id - b.id);
    return paginate(request, rows, departmentRecord);
  });

  app.get<{ Params: { id: string } }>('/departments/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return departmentRecord(clinicRecordById(account, departments(), request.params.id));
  });

  app.post('/departments/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    const fields = departmentFields(bodyOf(request), ofClinic(account, departments().values()), null) as DepartmentFields;
    const department: Department = { id: nextId(departments()), clinic: account.clinic!, ...fields, status: 'active' };
    departments().set(department.id, department);
    return reply.code(201).send(departmentRecord(department));
  });

  /** The department of the path, for a change by the administrator; an archived one refuses every change but a restore. */
  const changeable = (request: { params: { id: string } } & Parameters<typeof signedIn>[0]) => {
    const account = signedIn(request);
    requireRole(account, CLINIC_ADMIN);
    const department = clinicRecordById(account, departments(), request.params.id);
    return { account, department };
  };

  app.patch<{ Params: { id: string } }>('/departments/:id/', async (request) => {
    const { account, department } = changeable(request);
    if (department.status === 'archived') throw refused('department_archived');
    Object.assign(department, departmentFields(bodyOf(request), ofClinic(account, departments().values()), department));
    return departmentRecord(department);
  });

  const moves: Record<string, (department: Department) => void> = {
    activate: (department) => {
      if (department.status === 'archived') throw refused('department_archived');
      department.status = 'active';
    },
    deactivate: (department) => {
      if (department.status === 'archived') throw refused('department_archived');
      department.status = 'inactive';
    },
    archive: (department) => {
      if (department.status === 'archived') return;
      department.archived_from = department.status;
      department.status = 'archived';
    },
    restore: (department) => {
      if (department.status !== 'archived') return;
      department.status = department.archived_from ?? 'active';
      delete department.archived_from;
    },
  };
  for (const [action, move] of Object.entries(moves)) {
    app.post<{ Params: { id: string } }>(`/departments/:id/${action}/`, async (request) => {
      const { department } = changeable(request);
      move(department);
      return departmentRecord(department);
    });
  }
}
