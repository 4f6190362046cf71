import { Injectable, inject } from '@angular/core';
import { Router } from '@angular/router';

import { inAppPath } from '../../core/routing/in-app-path';
import { Notification } from '../../records/notification';
import { NotificationService } from './notification.service';

/**
 * Opening a notification, the same from the bell and the list page: an
 * unread one is marked read first, and its link followed once that call
 * ends, whether it succeeded or not (a failed mark must not strand the user).
 */
@Injectable({ providedIn: 'root' })
export class NotificationOpening {
  private readonly router = inject(Router);
  private readonly notifications = inject(NotificationService);

  /** Resolves with whether the router was asked to navigate. */
  open(notification: Notification): Promise<boolean> {
    if (notification.is_read) {
      return Promise.resolve(this.follow(notification));
    }
    return new Promise((resolve) => {
      this.notifications.markRead(notification).subscribe({
        next: () => undefined,
        complete: () => resolve(this.follow(notification)),
        error: () => resolve(this.follow(notification)),
      });
    });
  }

  /** Only paths of this client: a link from the server never leads elsewhere. */
  private follow(notification: Notification): boolean {
    const link = notification.link?.trim() ?? '';
    const path = inAppPath(link);
    if (link === '' || (path === '/' && link !== '/')) {
      return false;
    }
    void this.router.navigateByUrl(path);
    return true;
  }
}
