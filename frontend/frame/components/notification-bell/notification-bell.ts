import { DatePipe, DOCUMENT } from '@angular/common';
import { ChangeDetectionStrategy, Component, DestroyRef, ViewEncapsulation, computed, inject, signal } from '@angular/core';
import { MatBadgeModule } from '@angular/material/badge';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { RouterLink } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { SessionMenu } from '../../../core/dialogs/overlay-sweep';
import { Notification, categoryIcon, unreadBadgeText } from '../../../records/notification';
import { NotificationOpening } from '../../data/notification-opening';
import { NotificationService } from '../../data/notification.service';

/** How often the unread count is asked for while the window is visible. */
export const UNREAD_POLL_MS = 60_000;
/** The panel shows the latest few; the list page has the rest. */
export const BELL_PANEL_SIZE = 6;

/**
 * The header's bell: the unread count on a badge, polled while the window
 * is visible, and the latest notifications in a drop-down panel.
 */
@Component({
  selector: 'app-notification-bell',
  imports: [DatePipe, MatBadgeModule, MatButtonModule, MatIconModule, MatMenuModule, MatProgressSpinnerModule, RouterLink, SessionMenu, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The panel lives in the overlay, outside this component's element.
  encapsulation: ViewEncapsulation.None,
  styleUrl: './notification-bell.scss',
  templateUrl: './notification-bell.html',
})
export class NotificationBell {
  private readonly notifications = inject(NotificationService);
  private readonly opening = inject(NotificationOpening);
  private readonly document = inject(DOCUMENT);

  readonly unreadCount = this.notifications.unreadCount;
  protected readonly badgeText = computed(() => unreadBadgeText(this.unreadCount()));
  protected readonly entries = signal<readonly Notification[]>([]);
  protected readonly loading = signal(false);
  protected readonly categoryIcon = categoryIcon;

  constructor() {
    this.notifications.refreshCount();
    const view = this.document.defaultView;
    const refreshIfVisible = () => {
      if (this.document.visibilityState === 'visible') {
        this.notifications.refreshCount();
      }
    };
    const timer = view?.setInterval(refreshIfVisible, UNREAD_POLL_MS);
    this.document.addEventListener('visibilitychange', refreshIfVisible);
    inject(DestroyRef).onDestroy(() => {
      view?.clearInterval(timer);
      this.document.removeEventListener('visibilitychange', refreshIfVisible);
    });
  }

  /** Each opening reads the latest again; a failure keeps what was shown. */
  protected onOpened(): void {
    this.loading.set(true);
    this.notifications.list({ archived: 'false' }).subscribe({
      next: (page) => {
        this.entries.set((page?.results ?? []).slice(0, BELL_PANEL_SIZE));
        this.loading.set(false);
      },
      error: () => this.loading.set(false),
    });
    this.notifications.refreshCount();
  }

  protected markAllRead(): void {
    this.notifications.markAllRead().subscribe({
      next: () => this.entries.update((entries) => entries.map((entry) => (entry.is_read ? entry : { ...entry, is_read: true }))),
      error: () => undefined,
    });
  }

  protected open(notification: Notification): void {
    void this.opening.open(notification);
  }
}
