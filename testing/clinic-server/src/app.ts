import cors from '@fastify/cors';
import multipart from '@fastify/multipart';
import Fastify, { type FastifyError, type FastifyInstance } from 'fastify';
import { accountRoutes } from './accounts/routes/accounts.ts';
import { authRoutes } from './accounts/routes/auth.ts';
import { staffRoutes } from './accounts/routes/staff.ts';
import { appointmentRoutes } from './appointments/routes/appointments.ts';
import { frontDeskRoutes } from './appointments/routes/front-desk.ts';
import { auditLogRoutes, auditWrites } from './audit/routes/audit-log.ts';
import { invoiceStepRoutes } from './billing/routes/invoice-steps.ts';
import { invoiceRoutes } from './billing/routes/invoices.ts';
import { paymentReportRoutes } from './billing/routes/payment-reports.ts';
import { paymentRoutes } from './billing/routes/payments.ts';
import { clinicRoutes } from './clinic/routes/clinic.ts';
import { consultationRoutes } from './consultations/routes/consultations.ts';
import { prescriptionRoutes } from './consultations/routes/prescriptions.ts';
import { departmentRoutes } from './doctors/routes/departments.ts';
import { doctorRoutes } from './doctors/routes/doctors.ts';
import { helpAudioRoutes } from './files/routes/help-audio.ts';
import { mediaRoutes } from './files/routes/media.ts';
import { admissionRoutes } from './hospitalization/routes/admissions.ts';
import { bedRoutes } from './hospitalization/routes/beds.ts';
import { roomTypeRoutes } from './hospitalization/routes/room-types.ts';
import { roomRoutes } from './hospitalization/routes/rooms.ts';
import { stayCareRoutes } from './hospitalization/routes/stay-care.ts';
import { stayStepRoutes } from './hospitalization/routes/stay-steps.ts';
import { labOrderStepRoutes } from './laboratory/routes/order-steps.ts';
import { labOrderRoutes } from './laboratory/routes/orders.ts';
import { labResultRoutes } from './laboratory/routes/results.ts';
import { labTestRoutes } from './laboratory/routes/tests.ts';
import { notificationRoutes } from './notifications/routes/notifications.ts';
import { emergencyAccessRoutes } from './patients/routes/emergency-access.ts';
import { medicalRecordRoutes } from './patients/routes/medical-records.ts';
import { patientFileRoutes } from './patients/routes/patient-files.ts';
import { patientRoutes } from './patients/routes/patients.ts';
import { medicationRoutes } from './pharmacy/routes/medications.ts';
import { stockRoutes } from './pharmacy/routes/stock.ts';
import { activationRoutes } from './portal/routes/activation.ts';
import { reportRoutes } from './reports/routes/reports.ts';
import { searchRoutes } from './search/routes/search.ts';
import { seed } from './seed.ts';
import type { Config } from './shared/config.ts';
import type { AppContext } from './shared/context.ts';
import { ApiFailure, failureFromFrameworkError, notFound, sendFailure } from './shared/errors.ts';
import { gate } from './shared/gate.ts';
import { Store } from './shared/store.ts';
import { Tokens } from './shared/tokens.ts';
import { forcedAnswers } from './test-controls/forced-answers.ts';
import { requestLogEntry } from './test-controls/request-log.ts';
import { testControlRoutes } from './test-controls/routes/test-controls.ts';
import { visitTargetRoutes } from './visitors/routes/visit-targets.ts';
import { visitorRoutes } from './visitors/routes/visitors.ts';

export const API_PREFIX = '/api/v1';

/** The desktop host's page, the development server, and built clients served on any local port. */
const FIXED_ORIGINS = new Set(['korvel://localhost', 'http://localhost:4200', 'http://127.0.0.1:4200']);
const LOCAL_HTTP_ORIGIN = /^http:\/\/(?:localhost|127\.0\.0\.1):\d{1,5}$/;

export function isAllowedOrigin(origin: string): boolean {
  return FIXED_ORIGINS.has(origin) || LOCAL_HTTP_ORIGIN.test(origin);
}

export async function buildApp(config: Config): Promise<{ app: FastifyInstance; context: AppContext }> {
  const store = new Store(config, seed);
  const context: AppContext = { config, store, tokens: new Tokens(config.jwtSecret, store) };
  // No request logging: headers and bodies carry tokens and passwords.
  const app = Fastify({ logger: false });
  app.decorateRequest('account', null);

  await app.register(cors, {
    origin: (origin, callback) => callback(null, origin !== undefined && isAllowedOrigin(origin)),
    methods: ['GET', 'HEAD', 'POST', 'PUT', 'PATCH', 'DELETE', 'OPTIONS'],
    allowedHeaders: ['Authorization', 'Content-Type', 'Accept-Language'],
  });
  await app.register(multipart);

  app.addHook('onResponse', async (request, reply) => {
    if (request.url.startsWith(`${API_PREFIX}/`)) store.logRequest(requestLogEntry(request, reply.statusCode));
  });

  app.setErrorHandler<FastifyError>((error, request, reply) => {
    if (error instanceof ApiFailure) return sendFailure(reply, request, error);
    const mapped = failureFromFrameworkError(error);
    if (mapped) return sendFailure(reply, request, mapped);
    // The path only: a query string could hold something private.
    console.error(`${request.method} ${request.url.split('?')[0]} failed:`, error);
    return sendFailure(reply, request, new ApiFailure(500, 'server_error', 'server_error', null, 'detail'));
  });
  app.setNotFoundHandler((request, reply) => sendFailure(reply, request, notFound()));

  await app.register(
    async (api) => {
      if (config.testControls) api.addHook('onRequest', forcedAnswers(context, API_PREFIX));
      // Before any body is read, so a call without a valid token learns nothing else.
      api.addHook('onRequest', gate(context, API_PREFIX));
      api.addHook('onSend', auditWrites(context, API_PREFIX));
      await authRoutes(api, context);
      await accountRoutes(api, context);
      await activationRoutes(api, context);
      await clinicRoutes(api, context);
      await patientRoutes(api, context);
      await emergencyAccessRoutes(api, context);
      await patientFileRoutes(api, context);
      await departmentRoutes(api, context);
      await doctorRoutes(api, context);
      await staffRoutes(api, context);
      await auditLogRoutes(api, context);
      await reportRoutes(api, context);
      await medicationRoutes(api, context);
      await stockRoutes(api, context);
      await appointmentRoutes(api, context);
      await frontDeskRoutes(api, context);
      await visitorRoutes(api, context);
      await visitTargetRoutes(api, context);
      await notificationRoutes(api, context);
      await consultationRoutes(api, context);
      await medicalRecordRoutes(api, context);
      await prescriptionRoutes(api, context);
      await invoiceRoutes(api, context);
      await invoiceStepRoutes(api, context);
      await paymentRoutes(api, context);
      await paymentReportRoutes(api, context);
      await roomTypeRoutes(api, context);
      await roomRoutes(api, context);
      await bedRoutes(api, context);
      await admissionRoutes(api, context);
      await stayStepRoutes(api, context);
      await stayCareRoutes(api, context);
      await labTestRoutes(api, context);
      await labOrderRoutes(api, context);
      await labOrderStepRoutes(api, context);
      await labResultRoutes(api, context);
      await searchRoutes(api, context);
    },
    { prefix: API_PREFIX },
  );
  await app.register(async (media) => mediaRoutes(media, context));
  await app.register(async (audio) => helpAudioRoutes(audio));
  if (config.testControls) {
    await app.register(async (controls) => testControlRoutes(controls, context), { prefix: '/__test__' });
  }
  return { app, context };
}
