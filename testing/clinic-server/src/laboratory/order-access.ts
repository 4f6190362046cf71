/** Laboratory orders as the routes reach them: who may see one, take a step on it, and its JSON shape. */
import type { FastifyRequest } from 'fastify';
import { patientDisplay } from '../billing/invoices.ts';
import { doctorDisplay } from '../doctors/doctors.ts';
import {
  hasAbnormal,
  LAB_ORDER_STATUS_LABELS,
  type LabStep,
  newOrderItem,
  readsLabOrders,
  seesLabOrder,
  stepRefusal,
} from './laboratory.ts';
import type { Account } from '../model/accounts.ts';
import type { LabOrder, LabOrderItem, LabTest } from '../model/laboratory.ts';
import type { Lang } from '../model/language.ts';
import { moneyText } from '../model/money.ts';
import { type AppContext, signedIn } from '../shared/context.ts';
import { forbidden, notFound, refused } from '../shared/errors.ts';
import { accountName, pathId } from '../shared/rules.ts';

type ById = { Params: { id: string } };

export function boundText(hundredths: number | null): string | null {
  return hundredths === null ? null : moneyText(hundredths);
}

export function statusLabel(order: LabOrder) {
  return (lang: Lang) => LAB_ORDER_STATUS_LABELS[lang][order.status];
}

/** How the order routes find, check and show an order, over the server's store. */
export function labOrderAccess(context: AppContext) {
  const { store } = context;
  const accountsOf = (clinic: number, keep: (account: Account) => boolean) =>
    [...store.data.accounts.values()].filter((account) => account.clinic === clinic && keep(account));

  const sees = (account: Account, order: LabOrder) =>
    seesLabOrder(account, order, store.data.patients.get(order.patient), store.data.emergencyGrants);

  const readerOf = (request: FastifyRequest): Account => {
    const account = signedIn(request);
    if (!readsLabOrders(account)) throw forbidden();
    return account;
  };

  const orderOf = (request: FastifyRequest<ById>): LabOrder => {
    const account = readerOf(request);
    const order = store.data.labOrders.get(pathId(request.params.id));
    if (!order || !sees(account, order)) throw notFound();
    return order;
  };

  const itemOf = (order: LabOrder, raw: string): LabOrderItem => {
    const item = order.items.find((candidate) => candidate.id === pathId(raw));
    if (!item) throw notFound();
    return item;
  };

  /** The order of the path, once the account may take `step` on it now: 403 for the wrong person, 400 for the wrong status. */
  const orderForStep = (request: FastifyRequest<ById>, step: LabStep): LabOrder => {
    const order = orderOf(request);
    const refusal = stepRefusal(signedIn(request), order, step);
    if (refusal === 'actor') throw forbidden();
    if (refusal === 'status') throw refused('lab_order_step', { status: statusLabel(order) });
    return order;
  };

  const who = (id: number | null) => {
    const account = id === null ? undefined : store.data.accounts.get(id);
    return account ? accountName(account) : '';
  };

  const orderRecord = (order: LabOrder) => {
    const { patients, doctors, accounts, invoices } = store.data;
    const patient = patients.get(order.patient);
    return {
      id: order.id,
      number: order.number,
      status: order.status,
      has_abnormal: hasAbnormal(order),
      patient: order.patient,
      patient_display: patient ? patientDisplay(patient) : '',
      doctor: order.doctor,
      doctor_display: doctorDisplay(doctors, accounts, order.doctor),
      consultation: order.consultation,
      clinical_note: order.clinical_note,
      created_at: order.created_at,
      collected_at: order.collected_at,
      completed_at: order.completed_at,
      validated_at: order.validated_at,
      validated_by_display: who(order.validated_by),
      cancelled_at: order.cancelled_at,
      invoice_number: order.invoice === null ? null : (invoices.get(order.invoice)?.number ?? null),
      items: order.items.map((item) => ({
        id: item.id,
        test: item.test,
        test_name: item.test_name,
        test_code: item.test_code,
        unit: item.unit,
        reference_min: boundText(item.reference_min),
        reference_max: boundText(item.reference_max),
        price: moneyText(item.price),
        result:
          item.result === null
            ? null
            : {
                value: item.result.value,
                comment: item.result.comment,
                is_abnormal: item.result.is_abnormal,
                entered_by_display: who(item.result.entered_by),
                entered_at: item.result.entered_at,
                correction_reason: item.result.correction_reason,
                attachment_name: item.result.attachment?.name ?? null,
              },
        history: item.history.map((entry) => ({
          id: entry.id,
          value: entry.value,
          comment: entry.comment,
          entered_by_display: who(entry.entered_by),
          entered_at: entry.entered_at,
          superseded_at: entry.superseded_at,
          superseded_by_display: who(entry.superseded_by),
          reason: entry.reason,
        })),
      })),
    };
  };

  const newItem = (test: LabTest): LabOrderItem => newOrderItem(store.data, test);
  return { accountsOf, sees, readerOf, orderOf, itemOf, orderForStep, who, orderRecord, newItem };
}
