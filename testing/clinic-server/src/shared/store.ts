import type { Account, ActivationCode, ActivationMail, Clinic } from '../model/accounts.ts';
import type { ForcedAnswer, RequestLogEntry, ResetMail, SeedData, SeedOptions } from '../model/store.ts';
import { pinClinicClock, resetClinicClock, setClinicTimeZone } from './clinic-clock.ts';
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
    this.data = this.seed(this.config.demoPassword, {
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
