/** Laboratory orders: the list, a doctor's request, one order and its printed report. */
import type { FastifyInstance } from 'fastify';
import { patientOfBody } from '../../consultations/clinical-access.ts';
import { seesClinicalRecord } from '../../consultations/consultations.ts';
import { doctorDisplay } from '../../doctors/doctors.ts';
import { labReportPdf } from '../lab-report-pdf.ts';
import { nextLabOrderNumber, stepRefusal } from '../laboratory.ts';
import { labOrderAccess, statusLabel } from '../order-access.ts';
import { LAB_ORDER_STATUSES, type LabOrder, type LabTest } from '../../model/laboratory.ts';
import { announce } from '../../notifications/notifications.ts';
import { bodyOf, optionalText } from '../../shared/body.ts';
import { clinicNow, clinicToday } from '../../shared/clinic-clock.ts';
import { type AppContext, signedIn } from '../../shared/context.ts';
import { sendPdf } from '../../shared/downloads.ts';
import { forbidden, invalidField, languageOf, refused } from '../../shared/errors.ts';
import { choiceParam, idParam, latestFirst, paginate, textParam } from '../../shared/paging.ts';
import { bySearch, nextId } from '../../shared/rules.ts';

type ById = { Params: { id: string } };

export async function labOrderRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const { accountsOf, sees, readerOf, orderOf, who, orderRecord, newItem } = labOrderAccess(context);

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
    found.sort(latestFirst('created_at'));
    return paginate(request, found, orderRecord);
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
