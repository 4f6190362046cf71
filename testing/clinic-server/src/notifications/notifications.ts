/**
 * Notifications the server announces to the people a change concerns (a new
 * laboratory order to the technicians, results awaiting validation to the
 * prescriber, a patient's arrival to the doctor...). Kept with the seeded
 * data, so a reset starts them anew. Each keeps its texts in both languages
 * and is read in the language of the request; the texts name records, never
 * a diagnosis, a result or a reason for care.
 */
import type { Account, Role } from '../model/accounts.ts';
import type { Lang } from '../model/language.ts';
import {
  type Notification,
  NOTIFICATION_PRIORITIES,
  type NotificationCategory,
  type NotificationData,
  type NotificationPriority,
} from '../model/notifications.ts';
import { clinicNow } from '../shared/clinic-clock.ts';
import { bySearch } from '../shared/rules.ts';

export interface Announcement {
  title: Record<Lang, string>;
  body: Record<Lang, string>;
  category: NotificationCategory;
  priority?: NotificationPriority;
  link?: string;
}

function nextNotificationId(data: NotificationData): number {
  const last = data.notifications[data.notifications.length - 1];
  return last ? last.id + 1 : 1;
}

function add(data: NotificationData, account: Account, announcement: Announcement, created: Date, state: { is_read?: boolean; archived?: boolean } = {}): Notification {
  const notification: Notification = {
    id: nextNotificationId(data),
    clinic: account.clinic!,
    recipient: account.id,
    title: { ...announcement.title },
    body: { ...announcement.body },
    category: announcement.category,
    priority: announcement.priority ?? 'medium',
    link: announcement.link ?? '',
    is_read: state.is_read ?? false,
    created_at: created.toISOString(),
    archived_at: state.archived ? created.toISOString() : null,
  };
  data.notifications.push(notification);
  return notification;
}

/** Gives each active clinic account of `recipients` its own notification, once even if listed twice. */
export function announce(data: NotificationData, recipients: Iterable<Account>, announcement: Announcement): Notification[] {
  const made: Notification[] = [];
  const seen = new Set<number>();
  for (const account of recipients) {
    if (!account.is_active || account.clinic === null || seen.has(account.id)) continue;
    seen.add(account.id);
    made.push(add(data, account, announcement, clinicNow()));
  }
  return made;
}

/** The record as the API answers it, in `lang`. */
export function notificationRecord(notification: Notification, lang: Lang) {
  return {
    id: notification.id,
    title: notification.title[lang],
    body: notification.body[lang],
    category: notification.category,
    priority: notification.priority,
    is_read: notification.is_read,
    created_at: notification.created_at,
    link: notification.link,
    archived_at: notification.archived_at,
  };
}

export interface NotificationFilter {
  archived: boolean | null;
  unread: boolean | null;
  category: NotificationCategory | null;
  search: string;
  lang: Lang;
}

/** One account's notifications that pass `filter`, the latest first. */
export function notificationsOf(data: NotificationData, account: Account, filter: NotificationFilter): Notification[] {
  let rows = data.notifications.filter(
    (notification) =>
      notification.recipient === account.id &&
      (filter.archived === null || (notification.archived_at !== null) === filter.archived) &&
      (filter.unread === null || notification.is_read !== filter.unread) &&
      (filter.category === null || notification.category === filter.category),
  );
  rows = bySearch(rows, filter.search, (notification) => ({ texts: [notification.title[filter.lang], notification.body[filter.lang]] }));
  return rows.sort((a, b) => b.created_at.localeCompare(a.created_at) || b.id - a.id);
}

/** What the bell shows: unread and not archived. */
export function unreadCountOf(data: NotificationData, account: Account): number {
  let count = 0;
  for (const notification of data.notifications) {
    if (notification.recipient === account.id && !notification.is_read && notification.archived_at === null) count += 1;
  }
  return count;
}

// ---- Demo data ----

/** Records the demo notifications lead to, when the demo data hold them. */
export interface NotificationLinks {
  labOrder?: number;
  stay?: number;
  patient?: number;
}

interface DemoNotice extends Announcement {
  /** Who gets it: any of these roles; none for everybody. */
  roles?: readonly Role[];
  /** How long before the clinic's now, in minutes. */
  ago: number;
  is_read?: boolean;
  archived?: boolean;
}

function demoNotices(links: NotificationLinks): DemoNotice[] {
  const labLink = links.labOrder === undefined ? '/laboratory' : `/laboratory/orders/${links.labOrder}`;
  const stayLink = links.stay === undefined ? '/hospitalization/stays' : `/hospitalization/stays/${links.stay}`;
  const patientLink = links.patient === undefined ? '/patients' : `/patients/${links.patient}`;
  return [
    {
      roles: ['doctor', 'secretary', 'clinic_admin', 'nurse'],
      ago: 12,
      category: 'appointment',
      priority: 'medium',
      title: { fr: 'Patient arrivé', en: 'Patient arrived' },
      body: { fr: "Un patient attend en salle d'attente.", en: 'A patient is waiting in the waiting room.' },
      link: '/appointments',
    },
    {
      roles: ['doctor', 'lab_technician', 'clinic_admin'],
      ago: 45,
      category: 'laboratory',
      priority: 'critical',
      title: { fr: 'Résultats à valider', en: 'Results awaiting validation' },
      body: { fr: 'Une demande d’examens attend votre validation.', en: 'A lab order awaits your validation.' },
      link: labLink,
    },
    {
      roles: ['doctor', 'nurse', 'clinic_admin', 'secretary'],
      ago: 130,
      category: 'hospitalization',
      priority: 'high',
      title: { fr: 'Nouvelle admission', en: 'New admission' },
      body: { fr: 'Un patient a été admis dans le service.', en: 'A patient was admitted to the ward.' },
      link: stayLink,
    },
    {
      roles: ['pharmacist', 'clinic_admin'],
      ago: 200,
      category: 'pharmacy',
      priority: 'high',
      title: { fr: 'Stock bas', en: 'Low stock' },
      body: { fr: 'Des médicaments sont sous leur seuil minimal.', en: 'Some medications are below their minimum level.' },
      link: '/pharmacy',
    },
    {
      roles: ['accountant', 'clinic_admin', 'secretary'],
      ago: 60 * 5,
      category: 'billing',
      priority: 'low',
      title: { fr: 'Factures en attente de paiement', en: 'Invoices awaiting payment' },
      body: { fr: 'Des factures émises restent à régler.', en: 'Some issued invoices are still to be paid.' },
      link: '/billing',
    },
    {
      roles: ['doctor', 'secretary'],
      ago: 60 * 26,
      category: 'appointment',
      priority: 'low',
      title: { fr: 'Dossier patient mis à jour', en: 'Patient record updated' },
      body: { fr: '', en: '' },
      link: patientLink,
      is_read: true,
    },
    {
      ago: 60 * 24 * 3,
      category: 'system',
      priority: 'low',
      title: { fr: 'Bienvenue dans Korvel', en: 'Welcome to Korvel' },
      body: { fr: "Retrouvez ici les nouvelles qui vous concernent.", en: 'The news that concerns you shows here.' },
      is_read: true,
    },
    {
      ago: 60 * 24 * 9,
      category: 'system',
      priority: 'medium',
      title: { fr: 'Maintenance planifiée', en: 'Planned maintenance' },
      body: { fr: 'Le service sera interrompu dimanche de 2 h à 3 h.', en: 'The service will stop on Sunday from 2 to 3 a.m.' },
      is_read: true,
      archived: true,
    },
  ];
}

const BULK_TITLES: readonly { category: NotificationCategory; title: Record<Lang, string>; link: string }[] = [
  { category: 'appointment', title: { fr: 'Patient arrivé', en: 'Patient arrived' }, link: '/appointments' },
  { category: 'laboratory', title: { fr: "Nouvelle demande d'examens", en: 'New lab order' }, link: '/laboratory' },
  { category: 'hospitalization', title: { fr: 'Nouvelle admission', en: 'New admission' }, link: '/hospitalization/stays' },
  { category: 'pharmacy', title: { fr: 'Stock bas', en: 'Low stock' }, link: '/pharmacy' },
  { category: 'billing', title: { fr: 'Facture émise', en: 'Invoice issued' }, link: '/billing' },
  { category: 'system', title: { fr: 'Information', en: 'Information' }, link: '' },
];

/**
 * `count` more notifications for `account`, each a minute older than the
 * last, cycling through the categories and priorities; numbered in their
 * titles so that a search finds one. `is_read` null mixes them as a long
 * history would: one in three read, one in ten archived.
 */
export function addNotifications(data: NotificationData, account: Account, count: number, options: { now: Date; is_read: boolean | null }): void {
  for (let index = 0; index < count; index += 1) {
    const kind = BULK_TITLES[index % BULK_TITLES.length]!;
    const number = index + 1;
    add(
      data,
      account,
      {
        category: kind.category,
        priority: NOTIFICATION_PRIORITIES[index % NOTIFICATION_PRIORITIES.length],
        title: { fr: `${kind.title.fr} n° ${number}`, en: `${kind.title.en} #${number}` },
        body: { fr: '', en: '' },
        link: kind.link,
      },
      new Date(options.now.getTime() - index * 60_000),
      { is_read: options.is_read ?? index % 3 === 2, archived: options.is_read === null && index % 10 === 9 },
    );
  }
}

/**
 * Each active staff account's demo notifications, dated back from `now`;
 * with `bulk`, the administrator also gets that many more.
 */
export function seedNotifications(
  data: NotificationData,
  accounts: Iterable<Account>,
  options: { now: Date; links: NotificationLinks; bulk?: number },
): void {
  const notices = demoNotices(options.links).sort((a, b) => b.ago - a.ago);
  const staff = [...accounts].filter((account) => account.is_active && account.clinic !== null && !account.roles.includes('patient'));
  for (const notice of notices) {
    const created = new Date(options.now.getTime() - notice.ago * 60_000);
    for (const account of staff) {
      if (notice.roles && !notice.roles.some((role) => account.roles.includes(role))) continue;
      add(data, account, notice, created, notice);
    }
  }
  const admin = staff.find((account) => account.username === 'admin');
  if (options.bulk && admin) {
    // Older than every demo notice, so the demo ones stay on the first page.
    addNotifications(data, admin, options.bulk, { now: new Date(options.now.getTime() - 10 * 86_400_000), is_read: null });
  }
}
