import type { FastifyInstance } from 'fastify';
import { signedIn, type AppContext } from '../context.ts';
import { choiceParam, flagParam, paginate, textParam } from '../paging.ts';
import { STAFF_ROLES, bySearch, clinicRecordById, ofClinic, requireRole } from '../rules.ts';
import { DEPARTMENT_STATUSES, type Department } from '../seed-doctors.ts';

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

/** Read by every staff role: the pickers of many pages list the departments. */
export async function departmentRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;

  app.get('/departments/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    let rows = ofClinic(account, store.data.departments.values());
    const status = choiceParam(request, 'status', DEPARTMENT_STATUSES);
    if (status !== null) rows = rows.filter((department) => department.status === status);
    // Some pickers ask for `is_active` rather than `status`: both mean the same.
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((department) => (department.status === 'active') === active);
    rows = bySearch(rows, textParam(request, 'search'), (department) => ({ texts: [department.name, department.code] }));
    rows.sort((a, b) => a.name.localeCompare(b.name, 'fr') || a.id - b.id);
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(departmentRecord) };
  });

  app.get<{ Params: { id: string } }>('/departments/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return departmentRecord(clinicRecordById(account, store.data.departments, request.params.id));
  });
}
