/** Stock: splitting a loose medication into packs, and receiving a batch. */
import type { FastifyInstance } from 'fastify';
import {
  amount,
  baseUnit,
  batchAnswer,
  catalogueAccess,
  MANAGE_ROLES,
  RECEIVED_IN,
  SPLIT_REFUSALS,
  trimmedText,
  unitPrice,
  wholeNumber,
} from '../catalogue.ts';
import { addBatch, refreshAlerts, splitMedication, splitRefusal, stockOf, wholeBaseUnits } from '../medications.ts';
import { bodyOf, optionalFlag, optionalText, requiredChoice, requiredNumber, requiredText } from '../../shared/body.ts';
import { clinicNow, isCalendarDate } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { invalidField, refused, requiredField } from '../../shared/errors.ts';
import { pathId, requireRole } from '../../shared/rules.ts';

export async function stockRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { answer, managedMedication } = catalogueAccess(context);

  app.post<{ Params: { id: string } }>('/pharmacy/medications/:id/split-packs/', async (request) => {
    const account = signedIn(request);
    const medication = managedMedication(request);
    const splitBefore = store.data.medicationSplits.some((split) => split.medication === medication.id);
    const refusal = splitRefusal(medication, splitBefore);
    if (refusal !== null) throw refused(SPLIT_REFUSALS[refusal]);
    const body = bodyOf(request);
    const split = {
      units_per_pack: wholeNumber(body, 'units_per_pack', 2, 'split_units_min'),
      unit: baseUnit(body),
      unit_price: unitPrice(body),
      allow_unit_sale: optionalFlag(body, 'allow_unit_sale', true),
    };
    splitMedication(store.data, medication, split, { account: account.id, at: clinicNow().toISOString() });
    return answer(medication);
  });

  app.post('/pharmacy/batches/', async (request, reply) => {
    const account = signedIn(request);
    requireRole(account, MANAGE_ROLES);
    const body = bodyOf(request);
    const medicationId = body.medication;
    if (medicationId === undefined || medicationId === null || medicationId === '') throw requiredField('medication');
    const medication = store.data.medications.get(pathId(String(medicationId)));
    if (!medication || medication.clinic !== account.clinic) throw invalidField('medication', 'unknown_medication');
    if (!medication.is_active) throw invalidField('medication', 'medication_archived');

    const batch_number = trimmedText(body, 'batch_number');
    const received_date = requiredText(body, 'received_date');
    if (!isCalendarDate(received_date)) throw invalidField('received_date', 'invalid_date');
    const expiry_date = requiredText(body, 'expiry_date');
    if (!isCalendarDate(expiry_date)) throw invalidField('expiry_date', 'invalid_date');
    if (expiry_date < received_date) throw invalidField('expiry_date', 'expiry_before_receipt');
    const quantity = requiredNumber(body, 'quantity');
    if (quantity < 1) throw invalidField('quantity', 'quantity_min');
    const received_in = requiredChoice(body, 'received_in', RECEIVED_IN);
    if (received_in === 'pack' && medication.units_per_pack === 1) {
      throw invalidField('received_in', 'not_packaged', { unit: medication.unit });
    }
    const units = wholeBaseUnits(medication, quantity, received_in);
    if (units === null) throw invalidField('quantity', 'not_whole_units', { unit: medication.unit });
    const unit_cost = amount(body, 'unit_cost', 'cost_negative');
    const supplier = optionalText(body, 'supplier').trim();

    const batch = addBatch(store.data.batches, medication, {
      batch_number,
      expiry_date,
      received_date,
      quantity,
      received_in,
      unit_cost,
      supplier,
      remaining: units,
    });
    refreshAlerts(medication, stockOf(store.data.batches.values(), medication.id));
    return reply.code(201).send(batchAnswer(batch));
  });
}
