import type { Account, ActivationCode, ActivationMail, Clinic } from '../model/accounts.ts';
import type { ForcedAnswer, RequestLogEntry, ResetMail, SeedData, SeedOptions } from '../model/store.ts';
import { clinicNow, clinicTimeZone, isClinicClockPinned, pinClinicClock, resetClinicClock, setClinicTimeZone } from './clinic-clock.ts';
import type { Config } from './config.ts';

interface ResetTicket {
  accountId: number;
  expiresAt: number;
}

interface IssuedRefresh {
  accountId: number;
  expiresAt: number;
}

// Enough for any one test run; a stand-in left running for days stays small.
const REQUEST_LOG_LIMIT = 5000;

// Seeded data kept for pinned clocks: a test file pins one or two, and a
// benchmark's large seed is not held many times over.
const KEPT_SEEDS = 4;

/**
 * A copy of seeded data that shares nothing mutable with it: the records are
 * plain objects, arrays, maps, sets, dates and buffers (password hashes,
 * media), and an object met twice stays one object in the copy. Every reset
 * on a pinned clock runs it over thousands of records, so the common cases
 * come first and a member that is no object is taken as it is, without a call.
 */
function copyOfSeed<T>(value: T, copies = new Map<object, unknown>()): T {
  if (value === null || typeof value !== 'object') return value;
  const known = copies.get(value);
  if (known !== undefined) return known as T;
  let copy: unknown;
  const prototype = Object.getPrototypeOf(value);
  if (prototype === Object.prototype) {
    const source = value as Record<string, unknown>;
    const object: Record<string, unknown> = {};
    copies.set(value, object);
    for (const key of Object.keys(source)) object[key] = copyOfMember(source[key], copies);
    return object as T;
  } else if (Array.isArray(value)) {
    const array: unknown[] = new Array(value.length);
    copies.set(value, array);
    for (let index = 0; index < value.length; index++) array[index] = copyOfMember(value[index], copies);
    return array as T;
  } else if (value instanceof Map) {
    const map = new Map();
    copies.set(value, map);
    for (const [key, item] of value) map.set(key, copyOfMember(item, copies));
    return map as T;
  } else if (value instanceof Date) {
    copy = new Date(value.getTime());
  } else if (Buffer.isBuffer(value)) {
    copy = Buffer.from(value);
  } else if (value instanceof Set) {
    const set = new Set();
    copies.set(value, set);
    for (const item of value) set.add(copyOfMember(item, copies));
    return set as T;
  } else {
    // A class instance would come back without its methods, or share its state.
    throw new TypeError(`seeded data hold a ${prototype?.constructor?.name ?? 'null-prototype'} object, which a reset cannot copy`);
  }
  copies.set(value, copy);
  return copy as T;
}

function copyOfMember(item: unknown, copies: Map<object, unknown>): unknown {
  return item === null || typeof item !== 'object' ? item : copyOfSeed(item, copies);
}

/** Everything the stand-in remembers, all of it in memory. */
export class Store {
  data!: SeedData;
  /** Refresh tokens handed out, by token id, so a password change can end the other sessions. */
  readonly issuedRefresh = new Map<string, IssuedRefresh>();
  readonly blacklist = new Set<string>();
  /** Answers that a test forces, by "METHOD /path/" under the API, whatever the call would answer. */
  readonly forcedAnswers = new Map<string, ForcedAnswer>();
  readonly resetTickets = new Map<string, ResetTicket>();
  /** The last reset mail sent to each address, by lower-case address. */
  readonly resetMails = new Map<string, ResetMail>();
  readonly requestLog: RequestLogEntry[] = [];
  /** The latest activation code of each patient record, by patient id: a new one replaces it. */
  readonly activationCodes = new Map<number, ActivationCode>();
  /** The last activation mail sent to each address, by lower-case address. */
  readonly activationMails = new Map<string, ActivationMail>();
  /** Where a sent mail also goes: the running stand-in prints it, its tests read the outbox only. */
  onMail: ((mail: ActivationMail) => void) | null = null;
  accessTtlSeconds!: number;
  refreshTtlSeconds!: number;
  /** The dashboard's figures as a test fixed them, or null to compute them from the records. */
  fixedDashboardStats: unknown = null;
  /** The highest id of the demo notifications: those announced since the reset come after it. */
  seededNotifications = 0;
  /** A forced status for the refresh endpoint, or null to answer normally. */
  refreshStatus: number | null = null;
  /** The data as first seeded around each pinned clock ("instant zone"), oldest first, kept untouched. */
  private readonly seeded = new Map<string, SeedData>();

  /** `seed` lays the demo data: the store sits below the features that make them. */
  constructor(
    private readonly config: Config,
    private readonly seed: (demoPassword: string, options: SeedOptions) => SeedData,
  ) {
    this.reset();
  }

  /**
   * The demo data back, with the clinic clock on real time in the demo
   * clinic's zone, or pinned at `clock.now` and in `clock.timeZone` when
   * given: the appointments and visits are laid around that clock's day.
   */
  reset(clock: { now?: Date | null; timeZone?: string } = {}): void {
    resetClinicClock();
    if (clock.timeZone !== undefined) setClinicTimeZone(clock.timeZone);
    if (clock.now !== undefined) pinClinicClock(clock.now);
    this.data = this.seededData();
    this.seededNotifications = this.data.notifications.at(-1)?.id ?? 0;
    this.issuedRefresh.clear();
    this.blacklist.clear();
    this.forcedAnswers.clear();
    this.fixedDashboardStats = null;
    this.resetTickets.clear();
    this.resetMails.clear();
    this.activationCodes.clear();
    this.activationMails.clear();
    this.requestLog.length = 0;
    this.accessTtlSeconds = this.config.accessTtlSeconds;
    this.refreshTtlSeconds = this.config.refreshTtlSeconds;
    this.refreshStatus = null;
  }

  /**
   * The demo data for the clinic clock as it now stands. Seeding takes far
   * longer than copying, and tests reset before every case: around a pinned
   * clock the data are seeded once and each later reset gets a copy of them,
   * the same ids, numbers and dates. On real time every reset seeds anew,
   * since the data are laid around the moment of the reset.
   */
  private seededData(): SeedData {
    const key = isClinicClockPinned() ? `${clinicNow().toISOString()} ${clinicTimeZone()}` : null;
    const kept = key === null ? undefined : this.seeded.get(key);
    if (kept !== undefined) return copyOfSeed(kept);
    const data = this.seed(this.config.demoPassword, {
      patientCount: this.config.seedPatients,
      auditCount: this.config.seedAudit,
      medicationCount: this.config.seedMedications,
      appointmentCount: this.config.seedAppointments,
      visitCount: this.config.seedVisits,
      invoiceCount: this.config.seedInvoices,
      vitalCount: this.config.seedVitals,
      labOrderCount: this.config.seedLabOrders,
      notificationCount: this.config.seedNotifications,
      portalBulk: this.config.seedPortalBulk,
    });
    if (key !== null) {
      if (this.seeded.size >= KEPT_SEEDS) this.seeded.delete(this.seeded.keys().next().value!);
      this.seeded.set(key, copyOfSeed(data));
    }
    return data;
  }

  account(id: number): Account | undefined {
    return this.data.accounts.get(id);
  }

  accountByEmail(email: string): Account | undefined {
    const wanted = email.toLowerCase();
    for (const account of this.data.accounts.values()) {
      if (account.email.toLowerCase() === wanted) return account;
    }
    return undefined;
  }

  clinic(id: number): Clinic | undefined {
    return this.data.clinics.get(id);
  }

  /** The clinic's logo for printed documents (PNG or JPEG), when it has one. */
  printLogo(clinicId: number): Uint8Array | null {
    const path = this.clinic(clinicId)?.logo_print ?? null;
    return path === null ? null : (this.data.media.get(path)?.bytes ?? null);
  }

  /** Ends every session of the account: its refresh tokens stop working. */
  revokeRefreshTokensOf(accountId: number): void {
    const now = Date.now();
    for (const [jti, issued] of this.issuedRefresh) {
      if (issued.accountId === accountId) this.blacklist.add(jti);
      if (issued.accountId === accountId || issued.expiresAt <= now) this.issuedRefresh.delete(jti);
    }
  }

  addResetTicket(token: string, accountId: number, expiresAt: number): void {
    this.resetTickets.set(token, { accountId, expiresAt });
  }

  /** The account a reset token opens, or undefined when it is unknown or out of date. */
  resetTicket(token: string): ResetTicket | undefined {
    const ticket = this.resetTickets.get(token);
    return ticket && ticket.expiresAt > Date.now() ? ticket : undefined;
  }

  dropResetTicketsOf(accountId: number): void {
    for (const [token, ticket] of this.resetTickets) {
      if (ticket.accountId === accountId) this.resetTickets.delete(token);
    }
  }

  logRequest(entry: RequestLogEntry): void {
    this.requestLog.push(entry);
    if (this.requestLog.length > REQUEST_LOG_LIMIT) this.requestLog.shift();
  }
}
