import type { FastifyInstance } from 'fastify';
import { invoiceRecord } from '../../billing/invoices.ts';
import { addNotifications, notificationRecord, unreadCountOf } from '../../notifications/notifications.ts';
import { bodyOf } from '../../shared/body.ts';
import { clinicNow } from '../../shared/clinic-clock.ts';
import type { AppContext } from '../../shared/context.ts';
import { invalidField, languageOf, notFound, requiredField } from '../../shared/errors.ts';
import { controlRoute } from './control-route.ts';

/** What the server did by itself that a test reads back (invoices, notifications, mails), and notifications it adds. */
export async function serverRecordRoutes(app: FastifyInstance, context: AppContext): Promise<void> {
  const { store } = context;
  const route = controlRoute(app);

  // What the server billed by itself: the patient's invoices with their lines.
  route('GET', '/invoices', async (request) => {
    const raw = (request.query as Record<string, unknown>).patient;
    if (typeof raw !== 'string' || raw === '') throw requiredField('patient');
    const patient = store.data.patients.get(Number(raw));
    if (!/^\d+$/.test(raw) || !patient) throw notFound();
    return [...store.data.invoices.values()]
      .filter((invoice) => invoice.patient === patient.id)
      .map((invoice) => invoiceRecord(store.data, invoice, patient));
  });

  const accountNamed = (username: unknown) => {
    if (typeof username !== 'string' || username === '') throw requiredField('username');
    const account = [...store.data.accounts.values()].find((candidate) => candidate.username === username);
    if (!account || account.clinic === null) throw notFound();
    return account;
  };

  // The notifications the server announced to an account since the reset (the demo ones aside), oldest first, in the request's language (the account's without one).
  route('GET', '/notifications', async (request) => {
    const account = accountNamed((request.query as Record<string, unknown>).username);
    const lang = request.headers['accept-language'] === undefined ? account.language : languageOf(request);
    return store.data.notifications
      .filter((notification) => notification.recipient === account.id && notification.id > store.seededNotifications)
      .map((notification) => notificationRecord(notification, lang));
  });

  // `count` new notifications for `username`, the newest first and newer than any before; with `replace`, its
  // earlier ones go first; `is_read` true adds them read.
  route('POST', '/notifications', async (request) => {
    const body = bodyOf(request);
    const account = accountNamed(body.username);
    const count = body.count;
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 0 || count > 100_000) throw invalidField('count');
    const replace = body.replace ?? false;
    if (typeof replace !== 'boolean') throw invalidField('replace');
    const isRead = body.is_read ?? false;
    if (typeof isRead !== 'boolean') throw invalidField('is_read');
    if (replace) store.data.notifications = store.data.notifications.filter((notification) => notification.recipient !== account.id);
    const newest = store.data.notifications.reduce((latest, notification) => Math.max(latest, Date.parse(notification.created_at)), 0);
    addNotifications(store.data, account, count, { now: new Date(Math.max(clinicNow().getTime(), newest + 60_000 * count)), is_read: isRead });
    return { unread_count: unreadCountOf(store.data, account) };
  });

  route('GET', '/activation-mail', async (request) => {
    const email = (request.query as Record<string, unknown>).email;
    if (typeof email !== 'string' || email === '') throw requiredField('email');
    const mail = store.activationMails.get(email.trim().toLowerCase());
    if (!mail) throw notFound();
    return mail;
  });

  route('GET', '/password-reset-mail', async (request) => {
    const email = (request.query as Record<string, unknown>).email;
    if (typeof email !== 'string' || email === '') throw requiredField('email');
    const mail = store.resetMails.get(email.toLowerCase());
    if (!mail) throw notFound();
    return mail;
  });
}
