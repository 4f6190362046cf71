/** Medications: the list, creation, the scan of a code, one medication, its changes, archive and restore. */
import type { FastifyInstance } from 'fastify';
import type { Medication } from '../../model/pharmacy.ts';
import { parseScanCode } from '../barcode-scan.ts';
import { catalogueAccess, catalogueFields, catalogueOf, MANAGE_ROLES, sentCatalogue } from '../catalogue.ts';
import { medicationAnswer, medicationByGtin, refreshAlerts, stockByMedication, stockOf } from '../medications.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused } from '../../shared/errors.ts';
import { flagParam, paginate, textParam } from '../../shared/paging.ts';
import { nextId, ofClinic, requireRole, STAFF_ROLES } from '../../shared/rules.ts';

export async function medicationRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { collator, answer, medicationOf, managedMedication, checkBarcodeFree } = catalogueAccess(context);

  app.get('/pharmacy/medications/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    let rows = ofClinic(account, store.data.medications.values());
    const active = flagParam(request, 'is_active');
    if (active !== null) rows = rows.filter((medication) => medication.is_active === active);
    rows.sort((a, b) => collator.compare(a.name, b.name) || a.id - b.id);
    const stock = stockByMedication(store.data.batches.values());
    return paginate(request, rows, (medication) => medicationAnswer(medication, stock.get(medication.id) ?? 0));
  });

  app.post('/pharmacy/medications/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, MANAGE_ROLES);
    const fields = catalogueFields(bodyOf(request));
    checkBarcodeFree(account, fields.barcode, null);
    const id = nextId(store.data.medications);
    const medication: Medication = {
      id,
      clinic: account.clinic!,
      ...fields,
      is_active: true,
      low_stock_alerted: false,
      overstock_alerted: false,
      created_at: clinicNow().toISOString(),
    };
    // Only a batch brings stock: a new medication starts at 0, low at once when it has a minimum.
    refreshAlerts(medication, 0);
    store.data.medications.set(id, medication);
    return reply.code(201).send(answer(medication));
  });

  // Before the `{id}` routes, as the real server routes them.
  app.get('/pharmacy/medications/scan/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    const scanned = parseScanCode(textParam(request, 'code'));
    if (scanned === null) throw invalidField('code', 'unreadable_code');
    const medication = medicationByGtin(store.data.medications.values(), account.clinic!, scanned.gtin);
    return {
      gtin: scanned.gtin,
      batch_number: scanned.batch_number,
      expiry_date: scanned.expiry_date,
      medication: medication === null ? null : answer(medication),
    };
  });

  app.get<{ Params: { id: string } }>('/pharmacy/medications/:id/', async (request) => {
    const account = signedIn(request);
    requireRole(account, STAFF_ROLES);
    return answer(medicationOf(account, request));
  });

  // Changes what the body sends; the form sends all ten fields every time.
  app.patch<{ Params: { id: string } }>('/pharmacy/medications/:id/', async (request) => {
    const account = signedIn(request);
    const medication = managedMedication(request);
    if (!medication.is_active) throw refused('medication_archived');
    const fields = catalogueFields({ ...catalogueOf(medication), ...sentCatalogue(bodyOf(request)) });
    checkBarcodeFree(account, fields.barcode, medication.id);
    const stock = stockOf(store.data.batches.values(), medication.id);
    // Stock counted per former unit would silently become a count of new, smaller units.
    if (medication.units_per_pack === 1 && fields.units_per_pack > 1 && stock > 0) {
      throw invalidField('units_per_pack', 'packaging_locked', { unit: medication.unit });
    }
    Object.assign(medication, fields);
    refreshAlerts(medication, stock);
    return answer(medication);
  });

  for (const [action, active] of [['archive', false], ['restore', true]] as const) {
    app.post<{ Params: { id: string } }>(`/pharmacy/medications/:id/${action}/`, async (request) => {
      const medication = managedMedication(request);
      medication.is_active = active;
      return answer(medication);
    });
  }
}
