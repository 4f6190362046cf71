import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { Avatar } from '../../../core/display/avatar';
import { RecordCardData } from '../../../core/display/record-card';
import { ActiveChip } from '../../../core/labels/active-chip';
import { activeBadge } from '../../../core/labels/status-tone';
import { ActiveFilter, isActiveParam } from '../../../core/lists/active-filter';
import { BusyButton } from '../../../core/lists/busy-actions';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings, RowActions } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { RowActionList } from '../../../core/lists/row-action';
import { AuthService } from '../../../core/session/auth.service';
import { StaffForm, StaffFormData } from '../../components/staff-form/staff-form';
import { StaffPasswordData, StaffPasswordDialog } from '../../components/staff-password-dialog/staff-password-dialog';
import { STAFF_URL, StaffMember, avatarKind, memberName, memberRoleLabels } from '../../data/staff';
import { StaffService } from '../../data/staff.service';

/** The clinic's staff accounts: who is active, with which roles. */
@Component({
  selector: 'app-staff-list',
  imports: [
    ActiveChip,
    ActiveFilter,
    Avatar,
    BusyButton,
    ListAction,
    ListColumn,
    ListFrame,
    MatButtonModule,
    MatIconModule,
    MatTooltipModule,
    RowActionList,
    RowActions,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './staff-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', '../account-list.scss'],
})
export class StaffList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly staffService = inject(StaffService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly isActive = input<string>();

  readonly list = listPage<StaffMember>({
    url: STAFF_URL,
    page: this.page,
    filters: () => ({ is_active: isActiveParam(this.isActive()) }),
  });
  readonly staffResource = this.list.resource;

  readonly canManage = computed(() => this.auth.hasRole('clinic_admin'));
  protected readonly name = memberName;
  protected readonly roleLabels = memberRoleLabels;
  protected readonly avatarKind = avatarKind;
  protected readonly rowClass = (member: StaffMember) => ({ inactive: !member.is_active });

  protected isSelf(member: StaffMember): boolean {
    return member.id === this.auth.user()?.id;
  }

  protected readonly cardFor = (member: StaffMember): RecordCardData => ({
    title: `${member.first_name} ${member.last_name}`,
    subtitle: memberRoleLabels(member).join(' · '),
    photo: { src: member.photo, kind: avatarKind(member) },
    status: activeBadge(member.is_active),
    muted: !member.is_active,
    fields: [],
  });

  protected readonly frame: ListFrameSettings<StaffMember> = {
    title: 'staff.title',
    emptyIcon: 'groups',
    emptyMessage: 'staff.empty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    rowActions: [
      { name: 'edit', icon: 'edit', label: 'common.actions.edit', run: (member) => this.openForm(member) },
      {
        name: 'reset-password',
        icon: 'lock_reset',
        label: 'password.adminReset.action',
        run: (member) => this.openPasswordReset(member),
        shows: (member) => !this.isSelf(member),
        disabled: (member) => !member.is_active,
      },
      {
        name: 'reactivate',
        icon: 'person',
        label: 'common.actions.reactivate',
        run: (member) => this.toggleActive(member),
        shows: (member) => !member.is_active,
        busy: true,
      },
    ],
  };

  protected openForm(member?: StaffMember): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog<StaffFormData, boolean>(StaffForm, {
      data: member ? { id: String(member.id) } : null,
      width: '720px',
      maxWidth: '95vw',
      autoFocus: member ? undefined : 'first-tabbable',
    });
  }

  protected openPasswordReset(member: StaffMember): void {
    if (!this.canManage() || this.isSelf(member) || !member.is_active) {
      return;
    }
    this.dialog.open<StaffPasswordDialog, StaffPasswordData>(StaffPasswordDialog, {
      data: { id: member.id, name: memberName(member) },
      width: '480px',
      maxWidth: '95vw',
    });
  }

  /** Without asking; a failure shows nothing and leaves the row as it was. */
  protected toggleActive(member: StaffMember): void {
    if (member.is_active && this.isSelf(member)) {
      return;
    }
    const change = () => (member.is_active ? this.staffService.deactivate(member.id) : this.staffService.reactivate(member.id));
    this.list.busy.run(member.id, 'toggleActive', change, {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }

  protected deactivateTooltip(member: StaffMember): string {
    return translate(this.isSelf(member) ? 'staff.cannotDeactivateSelf' : 'common.actions.deactivate');
  }
}
