/**
 * Notifications the server announces to the people a change concerns (a new
 * laboratory order to the technicians, results awaiting validation to the
 * prescriber...). Kept with the seeded data, so a reset starts them empty;
 * each is written in its reader's language.
 */
import { clinicNow } from './clinic-clock.ts';
import type { Lang } from './errors.ts';
import type { Account } from './seed.ts';

export const NOTIFICATION_CATEGORIES = ['appointment', 'laboratory', 'hospitalization', 'pharmacy', 'billing', 'system'] as const;
export type NotificationCategory = (typeof NOTIFICATION_CATEGORIES)[number];
export const NOTIFICATION_PRIORITIES = ['low', 'normal', 'high', 'urgent'] as const;
export type NotificationPriority = (typeof NOTIFICATION_PRIORITIES)[number];

export interface Notification {
  id: number;
  clinic: number;
  /** The account it is for. */
  recipient: number;
  title: string;
  body: string;
  category: NotificationCategory;
  priority: NotificationPriority;
  /** In-app address it leads to, or empty. */
  link: string;
  is_read: boolean;
  created_at: string;
  archived_at: string | null;
}

export interface NotificationData {
  notifications: Notification[];
}

export interface Announcement {
  /** Title and body in each language: the reader's is kept. */
  title: Record<Lang, string>;
  body: Record<Lang, string>;
  category: NotificationCategory;
  priority?: NotificationPriority;
  link?: string;
}

/** Gives each active account of `recipients` its own notification, in its language. */
export function announce(data: NotificationData, recipients: Iterable<Account>, announcement: Announcement): Notification[] {
  const made: Notification[] = [];
  for (const account of recipients) {
    if (!account.is_active || account.clinic === null) continue;
    const notification: Notification = {
      id: data.notifications.length + 1,
      clinic: account.clinic,
      recipient: account.id,
      title: announcement.title[account.language],
      body: announcement.body[account.language],
      category: announcement.category,
      priority: announcement.priority ?? 'normal',
      link: announcement.link ?? '',
      is_read: false,
      created_at: clinicNow().toISOString(),
      archived_at: null,
    };
    data.notifications.push(notification);
    made.push(notification);
  }
  return made;
}
