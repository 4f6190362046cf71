import type { FastifyInstance, FastifyRequest } from 'fastify';
import { bodyOf, optionalText } from '../body.ts';
import { clinicNow, clinicToday } from '../clinic-clock.ts';
import { doctorDisplay, seesClinicalRecord } from '../consultations.ts';
import { signedIn, type AppContext } from '../context.ts';
import { sendPdf } from '../downloads.ts';
import { ApiFailure, forbidden, invalidField, languageOf, notFound, refused, requiredField, type Lang } from '../errors.ts';
import { addLinesToDraft, moneyText, parseMoney, patientDisplay } from '../invoices.ts';
import {
  LAB_ORDER_STATUSES,
  LAB_ORDER_STATUS_LABELS,
  hasAbnormal,
  isOutOfRange,
  itemsWithoutValue,
  nextLabOrderNumber,
  readsLabOrders,
  seesLabOrder,
  stepRefusal,
  type LabOrder,
  type LabOrderItem,
  type LabStep,
  type LabTest,
} from '../laboratory.ts';
import { labReportPdf } from '../lab-report-pdf.ts';
import { announce } from '../notifications.ts';
import { recordAudit } from '../audit.ts';
import { choiceParam, flagParam, idParam, paginate, textParam } from '../paging.ts';
import { STAFF_ROLES, accountName, bySearch, clinicRecordById, nextId, pathId, requireRole } from '../rules.ts';
import type { Account } from '../seed.ts';
import { patientOfBody } from './consultations.ts';

/** Limits of the catalogue's texts and of a corrected value. */
const CODE_MAX = 30;
const NAME_MAX = 200;
const UNIT_MAX = 30;
const VALUE_MAX = 100;
export const ATTACHMENT_MAX_BYTES = 10 * 1024 * 1024;

type TestFields = Pick<LabTest, 'code' | 'name' | 'price' | 'unit' | 'reference_min' | 'reference_max'>;
type ById = { Params: { id: string } };
type ByItem = { Params: { id: string; item: string } };

function boundText(hundredths: number | null): string | null {
  return hundredths === null ? null : moneyText(hundredths);
}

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

function statusLabel(order: LabOrder) {
  return (lang: Lang) => LAB_ORDER_STATUS_LABELS[lang][order.status];
}

export async function laboratoryRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const accountsOf = (clinic: number, keep: (account: Account) => boolean) =>
    [...store.data.accounts.values()].filter((account) => account.clinic === clinic && keep(account));

  // ---- The catalogue ----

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
    const page = paginate(request, rows);
    return { ...page, results: page.results.map(labTestRecord) };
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

  // ---- Orders ----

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

  const newItem = (test: LabTest): LabOrderItem => {
    store.data.lastLabItemId += 1;
    return {
      id: store.data.lastLabItemId,
      test: test.id,
      test_name: test.name,
      test_code: test.code,
      unit: test.unit,
      reference_min: test.reference_min,
      reference_max: test.reference_max,
      price: test.price,
      result: null,
      history: [],
    };
  };

  app.get('/laboratory/orders/', async (request) => {
    const account = readerOf(request);
    const status = choiceParam(request, 'status', LAB_ORDER_STATUSES);
    const patient = idParam(request, 'patient');
    const rows: LabOrder[] = [];
    for (const order of store.data.labOrders.values()) {
      if (status !== null && order.status !== status) continue;
      if (patient !== null && order.patient !== patient) continue;
      if (sees(account, order)) rows.push(order);
    }
    const { patients } = store.data;
    const found = bySearch(rows, textParam(request, 'search'), (order) => {
      const person = patients.get(order.patient);
      return { texts: person ? [order.number, person.first_name, person.last_name, person.patient_number] : [order.number] };
    });
    // The newest first; instants written by toISOString sort as text.
    found.sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : b.id - a.id));
    const page = paginate(request, found);
    return { ...page, results: page.results.map(orderRecord) };
  });

  app.post('/laboratory/orders/', async (request, reply) => {
    const account = signedIn(request);
    // Only a doctor with a profile prescribes: the order is in that profile's name.
    if (!account.roles.includes('doctor') || account.doctor_id === null) throw forbidden();
    const body = bodyOf(request);
    const patient = patientOfBody(context, account, body.patient);
    const { consultations, patients, emergencyGrants, labTests } = store.data;

    let consultation: number | null = null;
    if (body.consultation !== undefined && body.consultation !== null && body.consultation !== '') {
      const found = typeof body.consultation === 'number' ? consultations.get(body.consultation) : undefined;
      if (!found || !seesClinicalRecord(account, found, patients.get(found.patient), emergencyGrants)) {
        throw invalidField('consultation', 'invalid_choice');
      }
      if (found.patient !== patient.id) throw invalidField('consultation', 'not_patients_consultation');
      consultation = found.id;
    }

    if (!Array.isArray(body.tests) || body.tests.length === 0) throw invalidField('tests', 'lab_tests_required');
    const tests: LabTest[] = [];
    for (const value of body.tests) {
      const test = typeof value === 'number' ? labTests.get(value) : undefined;
      if (!test || test.clinic !== account.clinic) throw invalidField('tests', 'invalid_choice');
      if (!test.is_active) throw invalidField('tests', 'lab_test_not_orderable', { name: test.name });
      // A test chosen twice is done once.
      if (!tests.includes(test)) tests.push(test);
    }
    const clinical_note = optionalText(body, 'clinical_note');

    const now = clinicNow().toISOString();
    const id = nextId(store.data.labOrders);
    const order: LabOrder = {
      id,
      clinic: account.clinic!,
      number: nextLabOrderNumber(store.data, account.clinic!, clinicToday()),
      patient: patient.id,
      doctor: account.doctor_id,
      consultation,
      clinical_note,
      status: 'requested',
      created_at: now,
      collected_at: null,
      completed_at: null,
      validated_at: null,
      validated_by: null,
      cancelled_at: null,
      invoice: null,
      items: tests.map((test) => newItem(test)),
    };
    store.data.labOrders.set(id, order);
    const patientName = `${patient.first_name} ${patient.last_name}`;
    announce(store.data, accountsOf(order.clinic, (other) => other.roles.includes('lab_technician')), {
      title: { fr: "Nouvelle demande d'examens", en: 'New lab order' },
      body: {
        fr: `${order.number} — ${patientName} : ${tests.length} examen(s).`,
        en: `${order.number} — ${patientName}: ${tests.length} test(s).`,
      },
      category: 'laboratory',
      link: `/laboratory/orders/${order.id}`,
    });
    return reply.code(201).send(orderRecord(order));
  });

  app.get<ById>('/laboratory/orders/:id/', async (request) => orderRecord(orderOf(request)));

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

  app.post<ById>('/laboratory/orders/:id/results/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'results');
    const entries = bodyOf(request).results;
    if (!Array.isArray(entries) || entries.length === 0) throw invalidField('results', 'lab_results_required');
    // Every entry is checked before any is stored: a refused request changes nothing.
    const changes = entries.map((entry: unknown, index) => {
      const line = index + 1;
      if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) throw invalidField('results', 'lab_result_invalid', { line });
      const fields = entry as Record<string, unknown>;
      const item = order.items.find((candidate) => candidate.id === fields.item);
      if (!item) throw invalidField('results', 'lab_result_invalid', { line });
      if (!['value', 'comment'].every((key) => fields[key] === undefined || fields[key] === null || typeof fields[key] === 'string')) {
        throw invalidField('results', 'lab_result_invalid', { line });
      }
      return { item, value: optionalText(fields, 'value').trim(), comment: optionalText(fields, 'comment').trim() };
    });
    const now = clinicNow().toISOString();
    for (const { item, value, comment } of changes) {
      const kept = item.result;
      // An unchanged value keeps who entered it and when.
      const same = kept !== null && kept.value === value;
      item.result = {
        value,
        comment,
        is_abnormal: isOutOfRange(value, item.reference_min, item.reference_max),
        entered_by: same ? kept.entered_by : account.id,
        entered_at: same ? kept.entered_at : now,
        correction_reason: kept?.correction_reason ?? '',
        attachment: kept?.attachment ?? null,
      };
    }
    return orderRecord(order);
  });

  app.post<ByItem>('/laboratory/orders/:id/items/:item/attachment/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'attach');
    const item = itemOf(order, request.params.item);
    const file = await pdfUpload(request);
    // The order may have moved on while the file was arriving: it is checked again before anything changes.
    orderForStep(request, 'attach');
    if (item.result === null) {
      item.result = {
        value: '',
        comment: '',
        is_abnormal: false,
        entered_by: account.id,
        entered_at: clinicNow().toISOString(),
        correction_reason: '',
        attachment: file,
      };
    } else {
      item.result.attachment = file;
    }
    return orderRecord(order);
  });

  app.get<ByItem>('/laboratory/orders/:id/items/:item/attachment/', async (request, reply) => {
    const order = orderOf(request);
    const item = itemOf(order, request.params.item);
    const attachment = item.result?.attachment;
    if (!attachment) throw notFound();
    // Our own name: the sent one is shown in the page, never put in a header.
    return sendPdf(reply, attachment.bytes, `${order.number}-${item.id}.pdf`);
  });

  app.post<ByItem>('/laboratory/orders/:id/items/:item/correct/', async (request) => {
    const account = signedIn(request);
    const order = orderForStep(request, 'correct');
    const item = itemOf(order, request.params.item);
    const body = bodyOf(request);
    const value = optionalText(body, 'value').trim();
    if (value === '') throw requiredField('value');
    if (value.length > VALUE_MAX) throw invalidField('value', 'max_length', { max: VALUE_MAX });
    const comment = optionalText(body, 'comment').trim();
    const reason = optionalText(body, 'reason').trim();
    if (reason === '') throw requiredField('reason');
    const current = item.result;
    if (current === null) throw refused('lab_no_result');
    const now = clinicNow().toISOString();
    store.data.lastLabHistoryId += 1;
    item.history.push({
      id: store.data.lastLabHistoryId,
      value: current.value,
      comment: current.comment,
      entered_by: current.entered_by,
      entered_at: current.entered_at,
      superseded_at: now,
      reason,
      superseded_by: account.id,
    });
    item.result = {
      value,
      comment,
      is_abnormal: isOutOfRange(value, item.reference_min, item.reference_max),
      entered_by: account.id,
      entered_at: now,
      correction_reason: reason,
      attachment: current.attachment,
    };
    recordAudit(store.data, account, 'update', 'LabResult', item.id);
    return orderRecord(order);
  });

  app.get<ById>('/laboratory/orders/:id/pdf/', async (request, reply) => {
    const account = signedIn(request);
    const order = orderOf(request);
    // A patient prints his or her own validated results; staff as the step table says.
    const own = account.roles.includes('patient') && order.status === 'validated';
    if (!own) {
      const refusal = stepRefusal(account, order, 'report');
      if (refusal === 'actor') throw forbidden();
      if (refusal === 'status') throw refused('lab_order_step', { status: statusLabel(order) });
    }
    const { patients, doctors, accounts } = store.data;
    const pdf = await labReportPdf({
      clinic: store.clinic(order.clinic)!,
      logo: store.printLogo(order.clinic),
      order,
      patient: patients.get(order.patient)!,
      doctor: doctorDisplay(doctors, accounts, order.doctor),
      validatedBy: who(order.validated_by),
      nameOf: who,
      lang: languageOf(request),
      day: clinicToday(),
    });
    return sendPdf(reply, pdf, `${order.number}.pdf`);
  });
}

/** The one PDF of a multipart body, on the part "file": PDF bytes only, 10 MB at most. */
async function pdfUpload(request: FastifyRequest): Promise<{ name: string; bytes: Buffer }> {
  if (!request.isMultipart()) throw requiredField('file');
  let upload: { name: string; bytes: Buffer } | undefined;
  for await (const part of request.parts({ limits: { fileSize: ATTACHMENT_MAX_BYTES, files: 1 } })) {
    if (part.type !== 'file') continue;
    if (part.fieldname !== 'file') {
      await part.toBuffer();
      continue;
    }
    try {
      upload = { name: part.filename, bytes: await part.toBuffer() };
    } catch (error) {
      if ((error as { code?: string }).code === 'FST_REQ_FILE_TOO_LARGE') {
        throw new ApiFailure(413, 'lab_attachment_too_large', 'lab_attachment_too_large', 'file');
      }
      throw error;
    }
  }
  if (!upload) throw requiredField('file');
  // What the bytes are, whatever type or name the sender gave them.
  if (upload.bytes.subarray(0, 5).toString('latin1') !== '%PDF-') throw invalidField('file', 'lab_pdf_only');
  // A name from another system may carry a path: only its last part is kept.
  const name = upload.name.split(/[\\/]/).pop()!.trim().slice(0, 255) || 'document.pdf';
  return { name, bytes: upload.bytes };
}
