import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { StatusChip } from '../../../core/labels/status-chip';
import { ListAction } from '../../../core/lists/list-action';
import { ListFrame, ListFrameSettings, ListRows } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { RowActionList } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import {
  NOTIFICATION_CATEGORIES,
  NOTIFICATION_CATEGORY_LABELS,
  NOTIFICATION_PRIORITY_TONES,
  NOTIFICATION_STATES,
  Notification,
  categoryIcon,
  categoryLabel,
  notificationState,
  priorityLabel,
  stateParams,
} from '../../../records/notification';
import { NotificationOpening } from '../../data/notification-opening';
import { NotificationService } from '../../data/notification.service';

/** Every notification of the signed-in user, with its view, category and search kept in the address. */
@Component({
  selector: 'app-notification-list',
  imports: [
    DatePipe,
    ListAction,
    ListFrame,
    ListRows,
    MatFormFieldModule,
    MatIconModule,
    MatSelectModule,
    RowActionList,
    SelectFilter,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './notification-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './notification-list.scss'],
})
export class NotificationList {
  private readonly notifications = inject(NotificationService);
  private readonly opening = inject(NotificationOpening);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly state = input('active', { transform: notificationState });
  readonly category = input<string>();
  readonly search = input<string>();

  readonly list = listPage<Notification>({
    url: this.notifications.url,
    page: this.page,
    text: this.search,
    filters: () => ({ category: this.category(), search: this.search(), ...stateParams(this.state()) }),
  });
  readonly notificationsResource = this.list.resource;
  readonly unreadCount = this.notifications.unreadCount;
  protected readonly canMarkAllRead = computed(() => this.unreadCount() > 0 && this.state() !== 'archived');

  protected readonly states = NOTIFICATION_STATES;
  protected readonly categoryFilter: SelectFilterSettings = {
    name: 'category',
    label: 'notifications.category',
    allLabel: 'common.allFeminine',
    values: NOTIFICATION_CATEGORIES,
    labels: NOTIFICATION_CATEGORY_LABELS,
  };
  protected readonly categoryIcon = categoryIcon;
  protected readonly categoryLabel = categoryLabel;
  protected readonly priorityLabel = priorityLabel;
  protected readonly priorityTones = NOTIFICATION_PRIORITY_TONES;

  protected readonly frame: ListFrameSettings<Notification> = {
    title: 'notifications.title',
    search: {},
    emptyIcon: 'notifications_none',
    emptyMessage: 'notifications.empty',
    rowActions: [
      {
        name: 'open',
        icon: 'open_in_new',
        label: 'notifications.open',
        run: (row) => this.open(row),
        shows: (row) => !!row.link,
        busy: 'open',
      },
      {
        name: 'mark-read',
        icon: 'done',
        label: 'notifications.markRead',
        run: (row) => this.markRead(row),
        shows: (row) => !row.is_read,
        busy: 'markRead',
      },
      {
        name: 'archive',
        icon: 'archive',
        label: 'notifications.archive',
        run: (row) => this.archive(row),
        shows: (row) => row.archived_at === null,
        busy: 'archive',
      },
    ],
  };

  constructor() {
    this.notifications.refreshCount();
  }

  /** The row's colour, from its priority. */
  protected priorityClass(notification: Notification): string {
    return `priority-${NOTIFICATION_PRIORITY_TONES[notification.priority]}`;
  }

  protected chooseState(state: string): void {
    this.list.setFilter('state', state === 'active' ? null : state);
  }

  protected markAllRead(): void {
    // In the unread view every row leaves: past page 1 nothing would remain to show.
    const emptiesView = this.state() === 'unread' && this.page() > 1;
    this.list.busy.run('all', 'markAllRead', () => this.notifications.markAllRead(), {
      next: () => (emptiesView ? this.list.showPage(1) : this.list.reload()),
      error: () => undefined,
    });
  }

  /** A row that leaves the view may empty the last page: the list then steps back a page by itself. */
  protected markRead(notification: Notification): void {
    this.list.busy.run(notification.id, 'markRead', () => this.notifications.markRead(notification), {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }

  protected archive(notification: Notification): void {
    this.list.busy.run(notification.id, 'archive', () => this.notifications.archive(notification), {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }

  protected open(notification: Notification): void {
    this.list.busy.run(notification.id, 'open', () => this.opening.open(notification), {
      next: (navigated) => {
        if (!navigated && !notification.is_read) {
          this.list.reload();
        }
      },
    });
  }
}
