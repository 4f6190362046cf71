/** The steps an order goes through, each for the people the step table names: collect, start, complete, validate, cancel. */
import type { FastifyInstance } from 'fastify';
import { addLinesToDraft } from '../../billing/invoices.ts';
import { hasAbnormal, itemsWithoutValue } from '../laboratory.ts';
import { labOrderAccess } from '../order-access.ts';
import { announce } from '../../notifications/notifications.ts';
import { clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { refused } from '../../shared/errors.ts';

type ById = { Params: { id: string } };

export async function labOrderStepRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { accountsOf, orderForStep, orderRecord } = labOrderAccess(context);

  app.post<ById>('/laboratory/orders/:id/collect/', async (request) => {
    const order = orderForStep(request, 'collect');
    order.status = 'collected';
    order.collected_at = clinicNow().toISOString();
    return orderRecord(order);
  });

  app.post<ById>('/laboratory/orders/:id/start/', async (request) => {
    const order = orderForStep(request, 'start');
    order.status = 'in_progress';
    return orderRecord(order);
  });

  app.post<ById>('/laboratory/orders/:id/complete/', async (request) => {
    const order = orderForStep(request, 'complete');
    const missing = itemsWithoutValue(order);
    if (missing.length > 0) throw refused('lab_results_missing', { tests: missing.map((item) => item.test_name).join(', ') });
    order.status = 'completed';
    order.completed_at = clinicNow().toISOString();
    const patient = store.data.patients.get(order.patient);
    const patientName = patient ? `${patient.first_name} ${patient.last_name}` : '';
    announce(store.data, accountsOf(order.clinic, (other) => other.doctor_id === order.doctor && other.roles.includes('doctor')), {
      title: { fr: 'Résultats à valider', en: 'Results awaiting validation' },
      body: { fr: `${order.number} — ${patientName}`, en: `${order.number} — ${patientName}` },
      category: 'laboratory',
      priority: hasAbnormal(order) ? 'high' : 'medium',
      link: `/laboratory/orders/${order.id}`,
    });
    return orderRecord(order);
  });

  app.post<ById>('/laboratory/orders/:id/validate/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'validate');
    const clinic = store.clinic(order.clinic)!;
    const invoice = addLinesToDraft(store.data, {
      clinic,
      patient: order.patient,
      doctor: order.doctor,
      day: clinicToday(),
      lines: order.items.map((item) => ({
        kind: 'lab_test' as const,
        description: `${item.test_name} (${item.test_code}) — ${order.number}`,
        quantity: 1,
        unit_price: item.price,
      })),
    });
    order.status = 'validated';
    order.validated_at = clinicNow().toISOString();
    order.validated_by = account.id;
    order.invoice = invoice.id;
    return orderRecord(order);
  });

  app.post<ById>('/laboratory/orders/:id/cancel/', async (request) => {
    const order = orderForStep(request, 'cancel');
    order.status = 'cancelled';
    order.cancelled_at = clinicNow().toISOString();
    return orderRecord(order);
  });

}
