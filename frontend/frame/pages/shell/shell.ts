import { ChangeDetectionStrategy, Component, computed, effect, inject, untracked } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatDividerModule } from '@angular/material/divider';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { MatSidenavModule } from '@angular/material/sidenav';
import { MatTooltipModule } from '@angular/material/tooltip';
import { RouterLink, RouterLinkActive, RouterOutlet } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SessionMenu } from '../../../core/dialogs/overlay-sweep';
import { Avatar } from '../../../core/display/avatar';
import { appLogo, appName } from '../../../core/display/brand';
import { environment } from '../../../core/environment';
import { apiResource } from '../../../core/lists/api-resource';
import { AuthService } from '../../../core/session/auth.service';
import { primaryRole } from '../../../core/session/roles';
import { ThemeService } from '../../../core/theme/theme.service';
import { ClinicService } from '../../../records/clinic.service';
import { BottomNav } from '../../../widgets/bottom-nav/bottom-nav';
import { GlobalSearch } from '../../components/global-search/global-search';
import { LanguageSwitcher } from '../../../widgets/language-switcher/language-switcher';
import { MyPhotoDialog } from '../../components/my-photo-dialog/my-photo-dialog';
import { NotificationBell } from '../../components/notification-bell/notification-bell';
import { NotificationService } from '../../data/notification.service';
import { UserGuideService } from '../../../records/user-guide.service';
import { HelpService } from '../../help/help.service';
import { ACCOUNT_DIALOG, FrameAccount, FrameDrawer } from '../../../widgets/navigation/frame-drawer';
import { ClinicLogos, bottomTabsFor, clinicLogoFor, navGroupsFor, roleKeysOf, userInitials } from '../../../widgets/navigation/navigation';

const SEARCH_ROLES = ['doctor', 'secretary', 'accountant', 'clinic_admin'];

/**
 * The frame every signed-in staff member works in: the side menu of their
 * roles, the header, and the tab bar of their primary role on a handset.
 */
@Component({
  selector: 'app-shell',
  imports: [
    Avatar,
    BottomNav,
    GlobalSearch,
    LanguageSwitcher,
    MatButtonModule,
    MatDividerModule,
    MatIconModule,
    MatMenuModule,
    MatSidenavModule,
    MatTooltipModule,
    NotificationBell,
    RouterLink,
    RouterLinkActive,
    RouterOutlet,
    SessionMenu,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../frame-layout.scss', './shell.scss'],
  templateUrl: './shell.html',
})
export class Shell {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly theme = inject(ThemeService);
  private readonly clinicService = inject(ClinicService);
  private readonly userGuide = inject(UserGuideService);
  private readonly help = inject(HelpService);

  protected readonly appName = appName;
  protected readonly appLogo = appLogo;

  protected readonly drawer = new FrameDrawer();
  protected readonly account = new FrameAccount();
  readonly isHandset = this.drawer.isHandset;
  readonly user = this.auth.user;

  readonly navGroups = computed(() => navGroupsFor(this.auth.roles()));
  readonly canSearch = computed(() => this.auth.hasRole(...SEARCH_ROLES));
  readonly isClinicAdmin = computed(() => this.auth.hasRole('clinic_admin'));
  readonly primaryRole = computed(() => primaryRole(this.auth.roles()));
  readonly primaryRoleKey = computed(() => {
    const role = this.primaryRole();
    return role ? `roles.${role}` : '';
  });
  readonly roleKeys = computed(() => roleKeysOf(this.auth.roles()));
  private readonly unreadCount = inject(NotificationService).unreadCount;
  readonly bottomTabs = computed(() => bottomTabsFor(this.auth.roles(), this.unreadCount()));
  readonly userInitials = computed(() => userInitials(this.user()));

  protected readonly displayName = computed(() => {
    const user = this.user();
    return user?.first_name || user?.username || '';
  });
  protected readonly fullName = computed(() => {
    const user = this.user();
    return `${user?.first_name ?? ''} ${user?.last_name ?? ''}`.trim();
  });
  protected readonly roleLine = computed(() => this.roleKeys().map((key) => translate(key)).join(' · '));
  protected readonly chipLabel = computed(() => {
    const key = this.primaryRoleKey();
    return key ? `${this.displayName()} — ${translate(key)}` : this.displayName();
  });

  // A user refresh hands back a new user object; the clinic is read again only when it is another clinic.
  private readonly clinicId = computed(() => this.user()?.clinic ?? null);
  readonly clinicResource = apiResource<ClinicLogos | null>(
    () => {
      const id = this.clinicId();
      return id === null || id === undefined ? null : `${environment.apiBaseUrl}/clinics/${id}/`;
    },
    { defaultValue: null },
  );
  readonly logoUrl = computed(() => clinicLogoFor(this.clinicResource.value(), this.theme.effectiveTheme()));

  constructor() {
    // Name, photo and roles as the server has them now, not as stored at the last sign-in.
    this.auth.refreshUser();
    // A saved settings page may have changed the logos: the brand line reads the record again.
    let savesSeen = this.clinicService.saves();
    effect(() => {
      const saves = this.clinicService.saves();
      if (saves !== savesSeen) {
        savesSeen = saves;
        untracked(() => this.clinicResource.reload());
      }
    });
  }

  openHelp(): void {
    void this.help.open();
  }

  openMyPhoto(): void {
    this.dialog.open(MyPhotoDialog, ACCOUNT_DIALOG);
  }

  openChangePassword(): void {
    this.account.openChangePassword();
  }

  downloadGuide(): void {
    // The menu closes on the press, so a second press cannot follow it.
    this.userGuide.download().subscribe();
  }

  logout(): void {
    this.account.logout();
  }
}
