import type { Lang } from './language.ts';

export const NOTIFICATION_CATEGORIES = ['appointment', 'laboratory', 'hospitalization', 'pharmacy', 'billing', 'system'] as const;

export type NotificationCategory = (typeof NOTIFICATION_CATEGORIES)[number];

export const NOTIFICATION_PRIORITIES = ['low', 'medium', 'high', 'critical'] as const;

export type NotificationPriority = (typeof NOTIFICATION_PRIORITIES)[number];

export interface Notification {
  id: number;
  clinic: number;
  /** The account it is for. */
  recipient: number;
  title: Record<Lang, string>;
  body: Record<Lang, string>;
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
