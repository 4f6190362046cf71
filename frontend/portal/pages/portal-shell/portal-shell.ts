import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { MatSidenavModule } from '@angular/material/sidenav';
import { RouterLink, RouterLinkActive, RouterOutlet } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { SessionMenu } from '../../../core/dialogs/overlay-sweep';
import { appLogo } from '../../../core/display/brand';
import { AuthService } from '../../../core/session/auth.service';
import { BottomNav } from '../../../widgets/bottom-nav/bottom-nav';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';
import { FrameAccount, FrameDrawer } from '../../../widgets/navigation/frame-drawer';
import { BottomTab } from '../../../widgets/navigation/navigation';

/** The portal's pages, in the menu's order. */
export const PORTAL_NAV_ITEMS: readonly BottomTab[] = [
  { labelKey: 'portal.nav.appointments', icon: 'event', route: '/portal/appointments' },
  { labelKey: 'portal.nav.prescriptions', icon: 'description', route: '/portal/prescriptions' },
  { labelKey: 'portal.nav.labResults', icon: 'biotech', route: '/portal/lab-results' },
  { labelKey: 'portal.nav.invoices', icon: 'receipt_long', route: '/portal/invoices' },
  { labelKey: 'portal.nav.medicalRecord', icon: 'folder_shared', route: '/portal/medical-record' },
];

/** The handset tab bar holds the first four; "more" opens the drawer, which holds the fifth. */
export const PORTAL_BOTTOM_TABS: readonly BottomTab[] = PORTAL_NAV_ITEMS.slice(0, 4);

/**
 * The frame a signed-in patient works in: the menu of the portal's pages,
 * a header with the language and the account menu, and the tab bar on a
 * handset. No search, bell or help: those are the staff's.
 */
@Component({
  selector: 'app-portal-shell',
  imports: [
    BottomNav,
    LanguageSwitcher,
    MatButtonModule,
    MatIconModule,
    MatMenuModule,
    MatSidenavModule,
    RouterLink,
    RouterLinkActive,
    RouterOutlet,
    SessionMenu,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../../frame/pages/frame-layout.scss', './portal-shell.scss'],
  templateUrl: './portal-shell.html',
})
export class PortalShell {
  private readonly auth = inject(AuthService);

  protected readonly appLogo = appLogo;
  protected readonly drawer = new FrameDrawer();
  protected readonly account = new FrameAccount();

  readonly isHandset = this.drawer.isHandset;
  readonly user = this.auth.user;
  readonly navItems = PORTAL_NAV_ITEMS;
  readonly bottomTabs = PORTAL_BOTTOM_TABS;

  /** The first name, else the username: a patient's record may carry no first name. */
  protected readonly accountLabel = computed(() => {
    const user = this.user();
    return user?.first_name || user?.username || '';
  });
}
