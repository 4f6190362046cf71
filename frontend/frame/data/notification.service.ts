import { HttpClient } from '@angular/common/http';
import { Injectable, inject, signal } from '@angular/core';
import { Observable, tap } from 'rxjs';

import { environment } from '../../core/environment';
import { QueryValue } from '../../core/lists/api-resource';
import { PagedList } from '../../core/lists/paged-list';
import { Notification } from '../../records/notification';

export const NOTIFICATIONS_URL = `${environment.apiBaseUrl}/notifications/`;

/**
 * The notification calls and the unread count that the bell, the list page
 * and the tab bar share. Each change returns the pending call; the caller
 * subscribes and reacts to its end.
 */
@Injectable({ providedIn: 'root' })
export class NotificationService {
  private readonly http = inject(HttpClient);

  readonly url = NOTIFICATIONS_URL;
  private readonly count = signal(0);
  readonly unreadCount = this.count.asReadonly();

  /**
   * Moves on whenever every notification is marked read: a count asked for
   * before then may answer after it with the old figure, which must not
   * bring the badge back.
   */
  private readAllEpoch = 0;

  list(params: Readonly<Record<string, QueryValue>>): Observable<PagedList<Notification>> {
    return this.http.get<PagedList<Notification>>(this.url, { params: { ...params } });
  }

  /** A failure keeps the count as it was. */
  refreshCount(): void {
    const epoch = this.readAllEpoch;
    this.http.get<{ count: number }>(`${this.url}unread-count/`).subscribe({
      next: (answer) => {
        if (epoch === this.readAllEpoch && typeof answer?.count === 'number') {
          this.count.set(answer.count);
        }
      },
      error: () => undefined,
    });
  }

  markRead(notification: Pick<Notification, 'id'>): Observable<unknown> {
    return this.http.post(`${this.url}${notification.id}/read/`, {}).pipe(tap(() => this.refreshCount()));
  }

  markAllRead(): Observable<unknown> {
    return new Observable<unknown>((subscriber) => {
      this.readAllEpoch += 1;
      return this.http
        .post(`${this.url}read-all/`, {})
        .pipe(
          tap(() => {
            this.readAllEpoch += 1;
            this.count.set(0);
          }),
        )
        .subscribe(subscriber);
    });
  }

  archive(notification: Pick<Notification, 'id'>): Observable<unknown> {
    return this.http.post(`${this.url}${notification.id}/archive/`, {}).pipe(tap(() => this.refreshCount()));
  }
}
