import { ChangeDetectionStrategy, Component, input, output } from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { RouterLink, RouterLinkActive } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { unreadBadgeText } from '../../records/notification';
import { BottomTab } from '../navigation/navigation';

/** Tab labels short enough for a phone's width, by route; other routes keep their menu label. */
export const BOTTOM_NAV_SHORT_LABELS: Readonly<Record<string, string>> = {
  '/dashboard': 'bottomNav.short.dashboard',
  '/appointments': 'bottomNav.short.appointments',
  '/consultations': 'bottomNav.short.consultations',
  '/billing': 'bottomNav.short.invoices',
  '/hospitalization/stays': 'bottomNav.short.stays',
  '/portal/appointments': 'bottomNav.short.appointments',
  '/portal/prescriptions': 'bottomNav.short.prescriptions',
  '/portal/lab-results': 'bottomNav.short.results',
  '/portal/invoices': 'bottomNav.short.invoices',
};

/**
 * The handset tab bar of both frames: one link per tab, then "more", which
 * the frame answers by opening its drawer.
 */
@Component({
  selector: 'app-bottom-nav',
  imports: [MatIconModule, RouterLink, RouterLinkActive, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      position: fixed;
      inset: auto 0 0 0;
      z-index: 20;
      display: block;
      padding-bottom: env(safe-area-inset-bottom, 0px);
      background: var(--color-surface);
      border-top: 1px solid var(--color-border);
      box-shadow: 0 -2px 8px color-mix(in srgb, var(--color-neutral-900) 8%, transparent);
    }

    nav {
      display: flex;
      height: var(--bottom-nav-height);
    }

    .tab {
      flex: 1 1 0;
      min-width: 0;
      min-height: 48px;
      display: flex;
      flex-direction: column;
      align-items: center;
      justify-content: center;
      gap: 2px;
      padding: 0 2px;
      border: 0;
      background: none;
      font: inherit;
      color: var(--color-text-secondary);
      text-decoration: none;
      cursor: pointer;
      -webkit-tap-highlight-color: transparent;
    }

    .pill {
      position: relative;
      display: flex;
      align-items: center;
      justify-content: center;
      width: 56px;
      height: 32px;
      border-radius: 16px;
      transition: background-color 150ms ease;
    }

    .tab:hover .pill {
      background: color-mix(in srgb, var(--color-primary) 8%, transparent);
    }

    .tab.active {
      color: var(--color-primary);
    }

    .tab.active .pill {
      background: color-mix(in srgb, var(--color-primary) 16%, transparent);
    }

    .tab:focus-visible {
      outline: none;
    }

    .tab:focus-visible .pill {
      outline: 2px solid var(--color-primary);
      outline-offset: 1px;
    }

    .label {
      max-width: 100%;
      overflow: hidden;
      text-overflow: ellipsis;
      white-space: nowrap;
      font-size: 11px;
      line-height: 14px;
      font-weight: var(--font-weight-medium);
    }

    .badge {
      position: absolute;
      top: 0;
      left: 32px;
      min-width: 18px;
      height: 18px;
      padding: 0 5px;
      border-radius: 9px;
      background: var(--color-error);
      color: #fff;
      font-size: 10px;
      font-weight: var(--font-weight-semibold);
      line-height: 18px;
      text-align: center;
    }
  `,
  template: `
    <nav [attr.aria-label]="'bottomNav.label' | transloco">
      @for (tab of tabs(); track tab.route) {
        <a class="tab" [routerLink]="tab.route" routerLinkActive="active" ariaCurrentWhenActive="page">
          <span class="pill">
            <mat-icon aria-hidden="true">{{ tab.icon }}</mat-icon>
            @if (badgeText(tab); as text) {
              <span class="badge" role="img" [attr.aria-label]="'bottomNav.unread' | transloco: { count: tab.badge }">{{ text }}</span>
            }
          </span>
          <span class="label">{{ labelKeyOf(tab) | transloco }}</span>
        </a>
      }
      <button type="button" class="tab more" (click)="more.emit()">
        <span class="pill"><mat-icon aria-hidden="true">menu</mat-icon></span>
        <span class="label">{{ 'bottomNav.more' | transloco }}</span>
      </button>
    </nav>
  `,
})
export class BottomNav {
  readonly tabs = input.required<readonly BottomTab[]>();
  readonly more = output<void>();

  labelKeyOf(tab: BottomTab): string {
    return BOTTOM_NAV_SHORT_LABELS[tab.route] ?? tab.labelKey;
  }

  protected badgeText(tab: BottomTab): string | null {
    return unreadBadgeText(tab.badge);
  }
}
