import { randomBytes } from 'node:crypto';

export interface Config {
  port: number;
  /** HMAC key for HS256 tokens. */
  jwtSecret: Uint8Array;
  /** False when the key was made up at start, so tokens die with the process. */
  jwtSecretFromEnv: boolean;
  accessTtlSeconds: number;
  refreshTtlSeconds: number;
  demoPassword: string;
  testControls: boolean;
  /** Patients to seed at least: 0 for the demo ones only; 10000 for benchmarks. */
  seedPatients: number;
  /** Audit journal entries to seed at least: 0 for the demo history only; 100000 for benchmarks. */
  seedAudit: number;
  /** Medications to seed at least: 0 for the demo ones only; 5000 for benchmarks. */
  seedMedications: number;
  /** Appointments to seed at least: 0 for the demo ones only; 20000 for benchmarks. */
  seedAppointments: number;
  /** Visitor-log entries to seed at least: 0 for the demo ones only; 10000 for benchmarks. */
  seedVisits: number;
  /** Invoices to seed at least: 0 for the demo ones only; 20000 for benchmarks. */
  seedInvoices: number;
  /** Sets of vital signs of one demo stay: 0 for the demo's days of them; 5000 for benchmarks. */
  seedVitals: number;
  /** Laboratory orders to seed at least: 0 for the demo ones only; 20000 for benchmarks. */
  seedLabOrders: number;
  /** Notifications of the `admin` account besides the demo ones: 0 for none; 10000 for benchmarks. */
  seedNotifications: number;
  /** The portal's benchmark (SEED_PORTAL_BULK=1): the demo patient gets 500 appointments and 300 more laboratory orders. */
  seedPortalBulk: boolean;
}

export const DEFAULT_PORT = 8000;
export const DEFAULT_ACCESS_TTL_SECONDS = 300;
export const DEFAULT_REFRESH_TTL_SECONDS = 86400;
export const DEFAULT_DEMO_PASSWORD = 'korvel-demo';

function positiveNumber(env: NodeJS.ProcessEnv, name: string, fallback: number): number {
  const raw = env[name];
  if (raw === undefined || raw.trim() === '') return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value <= 0) {
    throw new Error(`${name} must be a positive number of seconds, got "${raw}"`);
  }
  return value;
}

function count(env: NodeJS.ProcessEnv, name: string): number {
  const raw = env[name];
  if (raw === undefined || raw.trim() === '') return 0;
  const value = Number(raw);
  if (!Number.isInteger(value) || value < 0 || value > 1_000_000) {
    throw new Error(`${name} must be a whole number from 0 to 1000000, got "${raw}"`);
  }
  return value;
}

function flag(env: NodeJS.ProcessEnv, name: string): boolean {
  const raw = env[name]?.trim() ?? '';
  if (raw === '' || raw === '0') return false;
  if (raw === '1') return true;
  throw new Error(`${name} must be 0 or 1, got "${raw}"`);
}

function port(env: NodeJS.ProcessEnv): number {
  const raw = env.PORT;
  if (raw === undefined || raw.trim() === '') return DEFAULT_PORT;
  const value = Number(raw);
  // 0 lets the system choose, which the start script reports.
  if (!Number.isInteger(value) || value < 0 || value > 65535) {
    throw new Error(`PORT must be an integer between 0 and 65535, got "${raw}"`);
  }
  return value;
}

export function loadConfig(env: NodeJS.ProcessEnv = process.env): Config {
  const secret = env.JWT_SECRET;
  const secretFromEnv = secret !== undefined && secret !== '';
  const demoPassword = env.DEMO_PASSWORD;
  return {
    port: port(env),
    jwtSecret: secretFromEnv ? new TextEncoder().encode(secret) : new Uint8Array(randomBytes(32)),
    jwtSecretFromEnv: secretFromEnv,
    accessTtlSeconds: positiveNumber(env, 'ACCESS_TTL_SECONDS', DEFAULT_ACCESS_TTL_SECONDS),
    refreshTtlSeconds: positiveNumber(env, 'REFRESH_TTL_SECONDS', DEFAULT_REFRESH_TTL_SECONDS),
    demoPassword: demoPassword !== undefined && demoPassword !== '' ? demoPassword : DEFAULT_DEMO_PASSWORD,
    testControls: env.TEST_CONTROLS !== '0',
    seedPatients: count(env, 'SEED_PATIENTS'),
    seedAudit: count(env, 'SEED_AUDIT'),
    seedMedications: count(env, 'SEED_MEDICATIONS'),
    seedAppointments: count(env, 'SEED_APPOINTMENTS'),
    seedVisits: count(env, 'SEED_VISITS'),
    seedInvoices: count(env, 'SEED_INVOICES'),
    seedVitals: count(env, 'SEED_VITALS'),
    seedLabOrders: count(env, 'SEED_LAB_ORDERS'),
    seedNotifications: count(env, 'SEED_NOTIFICATIONS'),
    seedPortalBulk: flag(env, 'SEED_PORTAL_BULK'),
  };
}
