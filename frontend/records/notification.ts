import { labelMap } from '../core/labels/label-map';
import { Tone } from '../core/labels/status-tone';

export const NOTIFICATION_CATEGORIES = ['appointment', 'laboratory', 'hospitalization', 'pharmacy', 'billing', 'system'] as const;
export type NotificationCategory = (typeof NOTIFICATION_CATEGORIES)[number];

export const NOTIFICATION_PRIORITIES = ['low', 'medium', 'high', 'critical'] as const;
export type NotificationPriority = (typeof NOTIFICATION_PRIORITIES)[number];

/** One notification as the server lists it; the client only reads it. */
export interface Notification {
  id: number;
  title: string;
  body: string;
  category: NotificationCategory;
  priority: NotificationPriority;
  is_read: boolean;
  created_at: string;
  /** In-app address, or empty. */
  link: string;
  archived_at: string | null;
}

export const NOTIFICATION_CATEGORY_LABELS = labelMap('labels.notificationCategory', NOTIFICATION_CATEGORIES);
export const NOTIFICATION_PRIORITY_LABELS = labelMap('labels.notificationPriority', NOTIFICATION_PRIORITIES);

export const NOTIFICATION_CATEGORY_ICONS: Readonly<Record<NotificationCategory, string>> = {
  appointment: 'event',
  laboratory: 'biotech',
  hospitalization: 'bed',
  pharmacy: 'medication',
  billing: 'receipt_long',
  system: 'info',
};

export const NOTIFICATION_PRIORITY_TONES: Readonly<Record<NotificationPriority, Tone>> = {
  low: 'neutral',
  medium: 'info',
  high: 'warning',
  critical: 'error',
};

/** A category the server may add later still gets an icon. */
export function categoryIcon(category: string): string {
  return (NOTIFICATION_CATEGORY_ICONS as Record<string, string>)[category] ?? NOTIFICATION_CATEGORY_ICONS.system;
}

export function categoryLabel(category: string): string {
  return (NOTIFICATION_CATEGORY_LABELS as Record<string, string>)[category] ?? '';
}

export function priorityLabel(priority: string): string {
  return (NOTIFICATION_PRIORITY_LABELS as Record<string, string>)[priority] ?? '';
}

/** The list page's views. */
export const NOTIFICATION_STATES = ['active', 'unread', 'archived'] as const;
export type NotificationState = (typeof NOTIFICATION_STATES)[number];

/** The address's `state`: "unread" and "archived" as they are, anything else the default view. */
export function notificationState(raw: unknown): NotificationState {
  return raw === 'unread' || raw === 'archived' ? raw : 'active';
}

/** The list's query keys of a view, besides `page`, `category` and `search`. */
export function stateParams(state: NotificationState): Record<string, string> {
  switch (state) {
    case 'unread':
      return { archived: 'false', unread: 'true' };
    case 'archived':
      return { archived: 'true' };
    default:
      return { archived: 'false' };
  }
}

// Beyond this the badge would cover its neighbours.
const BADGE_MAX = 99;

/** An unread count as a badge shows it: none for 0, "99+" past 99. One rule for the bell and the tab bar. */
export function unreadBadgeText(count: number | null | undefined): string | null {
  if (typeof count !== 'number' || !(count > 0)) {
    return null;
  }
  return count > BADGE_MAX ? `${BADGE_MAX}+` : String(Math.floor(count));
}
