import { ChangeDetectionStrategy, Component } from '@angular/core';

/**
 * The header's notification bell. The frame already places it beside the
 * language menu; the unread count and the panel are built here.
 */
@Component({
  selector: 'app-notification-bell',
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: '',
})
export class NotificationBell {}
