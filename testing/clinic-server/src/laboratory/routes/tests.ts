/** The laboratory's catalogue of tests: every staff role reads it, an administrator changes it. */
import type { FastifyInstance, FastifyRequest } from 'fastify';
import { boundText } from '../order-access.ts';
import type { Account } from '../../model/accounts.ts';
import type { LabTest } from '../../model/laboratory.ts';
import { moneyText, parseMoney } from '../../model/money.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { flagParam, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, clinicRecordById, nextId, requireRole, STAFF_ROLES } from '../../shared/rules.ts';

/** Limits of the catalogue's texts and of a corrected value. */
const CODE_MAX = 30;
const NAME_MAX = 200;
const UNIT_MAX = 30;

type TestFields = Pick<LabTest, 'code' | 'name' | 'price' | 'unit' | 'reference_min' | 'reference_max'>;
type ById = { Params: { id: string } };

function limitedText(body: Record<string, unknown>, field: string, max: number, required: boolean): string {
  const text = optionalText(body, field).trim();
  if (required && text === '') throw requiredField(field);
  if (text.length > max) throw invalidField(field, 'max_length', { max });
  return text;
}

/** A reference bound: null when absent, null or empty; else a number of at most two decimals. */
function boundOf(body: Record<string, unknown>, field: string): number | null {
  const value = body[field];
  if (value === undefined || value === null || value === '') return null;
  const hundredths = parseMoney(value);
  if (hundredths === null) throw invalidField(field, 'invalid_bound');
  return hundredths;
}

/** The six catalogue keys, checked in the order of the form. */
function testFields(body: Record<string, unknown>): TestFields {
  const code = limitedText(body, 'code', CODE_MAX, true);
  if (body.price === undefined || body.price === null || body.price === '') throw requiredField('price');
  const price = parseMoney(body.price);
  if (price === null) throw invalidField('price', 'invalid_amount');
  if (price < 0) throw invalidField('price', 'price_negative');
  const name = limitedText(body, 'name', NAME_MAX, true);
  const unit = limitedText(body, 'unit', UNIT_MAX, false);
  const reference_min = boundOf(body, 'reference_min');
  const reference_max = boundOf(body, 'reference_max');
  if (reference_min !== null && reference_max !== null && reference_max < reference_min) {
    throw invalidField('reference_max', 'reference_max_below_min');
  }
  return { code, name, price, unit, reference_min, reference_max };
}

export function labTestRecord(test: LabTest) {
  return {
    id: test.id,
    code: test.code,
    name: test.name,
    price: moneyText(test.price),
    unit: test.unit,
    reference_min: boundText(test.reference_min),
    reference_max: boundText(test.reference_max),
    is_active: test.is_active,
    created_at: test.created_at,
  };
}

export async function labTestRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const checkCodeFree = (account: Account, code: string, except: number | null) => {
    const wanted = code.toUpperCase();
    for (const other of store.data.labTests.values()) {
      if (other.clinic === account.clinic && other.id !== except && other.code.toUpperCase() === wanted) {
        throw invalidField('code', 'lab_code_taken', { name: other.name });
      }
    }
  };

  const testOf = (request: FastifyRequest<ById>): LabTest => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return clinicRecordById(account, store.data.labTests, request.params.id);
  };

  /** The test of the path, for an administrator's change. */
  const writableTestOf = (request: FastifyRequest<ById>): LabTest => {
    const test = testOf(request);
    requireRole(signedIn(request), ['clinic_admin']);
    return test;
  };

  app.get('/laboratory/tests/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const active = flagParam(request, 'is_active');
    let rows = [...store.data.labTests.values()].filter((test) => test.clinic === account.clinic && (active === null || test.is_active === active));
    rows = bySearch(rows, textParam(request, 'search'), (test) => ({ texts: [test.code, test.name] }));
    rows.sort((a, b) => a.name.localeCompare(b.name, 'fr') || a.code.localeCompare(b.code) || a.id - b.id);
    return paginate(request, rows, labTestRecord);
  });

  app.post('/laboratory/tests/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, ['clinic_admin']);
    const fields = testFields(bodyOf(request));
    checkCodeFree(account, fields.code, null);
    const id = nextId(store.data.labTests);
    const test: LabTest = { id, clinic: account.clinic!, ...fields, is_active: true, created_at: clinicNow().toISOString() };
    store.data.labTests.set(id, test);
    return reply.code(201).send(labTestRecord(test));
  });

  app.get<ById>('/laboratory/tests/:id/', async (request) => labTestRecord(testOf(request)));

  app.patch<ById>('/laboratory/tests/:id/', async (request) => {
    const account = signedIn(request);
    const test = writableTestOf(request);
    if (!test.is_active) throw refused('lab_test_archived');
    // The keys sent replace the stored ones; orders already made keep their own copy.
    const current = { ...labTestRecord(test) } as Record<string, unknown>;
    const fields = testFields({ ...current, ...bodyOf(request) });
    checkCodeFree(account, fields.code, test.id);
    Object.assign(test, fields);
    return labTestRecord(test);
  });

  for (const [action, active] of [['archive', false], ['restore', true]] as const) {
    app.post<ById>(`/laboratory/tests/:id/${action}/`, async (request) => {
      const test = writableTestOf(request);
      test.is_active = active;
      return labTestRecord(test);
    });
  }
}
