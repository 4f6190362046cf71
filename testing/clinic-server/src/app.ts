import cors from '@fastify/cors';
import multipart from '@fastify/multipart';
import Fastify, { type FastifyError, type FastifyInstance } from 'fastify';
import type { Config } from './config.ts';
import type { AppContext } from './context.ts';
import { ApiFailure, failureFromFrameworkError, notFound, sendFailure } from './errors.ts';
import { forcedAnswers } from './forced-answers.ts';
import { gate } from './gate.ts';
import { accountRoutes } from './routes/accounts.ts';
import { admissionRoutes } from './routes/admissions.ts';
import { bedRoutes } from './routes/beds.ts';
import { activationRoutes } from './routes/activation.ts';
import { appointmentRoutes } from './routes/appointments.ts';
import { auditLogRoutes, auditWrites } from './routes/audit-log.ts';
import { authRoutes } from './routes/auth.ts';
import { clinicRoutes } from './routes/clinic.ts';
import { consultationRoutes } from './routes/consultations.ts';
import { departmentRoutes } from './routes/departments.ts';
import { doctorRoutes } from './routes/doctors.ts';
import { helpAudioRoutes } from './routes/help-audio.ts';
import { laboratoryRoutes } from './routes/laboratory.ts';
import { medicalRecordRoutes } from './routes/medical-records.ts';
import { invoiceRoutes } from './routes/invoices.ts';
import { mediaRoutes } from './routes/media.ts';
import { patientRoutes } from './routes/patients.ts';
import { paymentRoutes } from './routes/payments.ts';
import { pharmacyRoutes } from './routes/pharmacy.ts';
import { prescriptionRoutes } from './routes/prescriptions.ts';
import { reportRoutes } from './routes/reports.ts';
import { staffRoutes } from './routes/staff.ts';
import { requestLogEntry, testControlRoutes } from './routes/test-controls.ts';
import { roomTypeRoutes } from './routes/room-types.ts';
import { roomRoutes } from './routes/rooms.ts';
import { searchRoutes } from './routes/search.ts';
import { stayCareRoutes } from './routes/stay-care.ts';
import { visitorRoutes } from './routes/visitors.ts';
import { notificationRoutes } from './routes/notifications.ts';
import { Store } from './store.ts';
import { Tokens } from './tokens.ts';

export const API_PREFIX = '/api/v1';

/** The desktop host's page, the development server, and built clients served on any local port. */
const FIXED_ORIGINS = new Set(['korvel://localhost', 'http://localhost:4200', 'http://127.0.0.1:4200']);
const LOCAL_HTTP_ORIGIN = /^http:\/\/(?:localhost|127\.0\.0\.1):\d{1,5}$/;

export function isAllowedOrigin(origin: string): boolean {
  return FIXED_ORIGINS.has(origin) || LOCAL_HTTP_ORIGIN.test(origin);
}

export async function buildApp(config: Config): Promise<{ app: FastifyInstance; context: AppContext }> {
  const store = new Store(config);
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
      await departmentRoutes(api, context);
      await doctorRoutes(api, context);
      await staffRoutes(api, context);
      await auditLogRoutes(api, context);
      await reportRoutes(api, context);
      await pharmacyRoutes(api, context);
      await appointmentRoutes(api, context);
      await visitorRoutes(api, context);
      await notificationRoutes(api, context);
      await consultationRoutes(api, context);
      await medicalRecordRoutes(api, context);
      await prescriptionRoutes(api, context);
      await invoiceRoutes(api, context);
      await paymentRoutes(api, context);
      await roomTypeRoutes(api, context);
      await roomRoutes(api, context);
      await bedRoutes(api, context);
      await admissionRoutes(api, context);
      await stayCareRoutes(api, context);
      await laboratoryRoutes(api, context);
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
