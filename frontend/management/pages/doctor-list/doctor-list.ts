import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { TranslocoPipe } from '@jsverse/transloco';

import { Avatar } from '../../../core/display/avatar';
import { RecordCardData } from '../../../core/display/record-card';
import { ActiveChip } from '../../../core/labels/active-chip';
import { activeBadge } from '../../../core/labels/status-tone';
import { ActiveFilter, isActiveParam } from '../../../core/lists/active-filter';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { AuthService } from '../../../core/session/auth.service';
import { DoctorForm, DoctorFormData } from '../../components/doctor-form/doctor-form';
import { DoctorFromStaffDialog } from '../../components/doctor-from-staff-dialog/doctor-from-staff-dialog';
import { DOCTORS_URL, Doctor, doctorDisplayName } from '../../../records/doctor';
import { DoctorService } from '../../data/doctor.service';

/** Every staff member reads the doctors; only an administrator manages them. */
@Component({
  selector: 'app-doctor-list',
  imports: [
    ActiveChip,
    ActiveFilter,
    Avatar,
    ListAction,
    ListColumn,
    ListFrame,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './doctor-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', '../account-list.scss'],
})
export class DoctorList {
  private readonly auth = inject(AuthService);
  private readonly doctorService = inject(DoctorService);

  readonly page = input(1, { transform: pageFromQuery });
  readonly isActive = input<string>();

  readonly list = listPage<Doctor>({
    url: DOCTORS_URL,
    page: this.page,
    filters: () => ({ is_active: isActiveParam(this.isActive()) }),
  });
  readonly doctorsResource = this.list.resource;

  readonly canManage = computed(() => this.auth.hasRole('clinic_admin'));
  protected readonly displayName = doctorDisplayName;
  protected readonly rowClass = (doctor: Doctor) => ({ inactive: !doctor.is_active });

  protected readonly cardFor = (doctor: Doctor): RecordCardData => ({
    title: doctorDisplayName(doctor),
    subtitle: doctor.specialty,
    photo: { src: doctor.user.photo, kind: 'doctor' },
    status: activeBadge(doctor.is_active),
    muted: !doctor.is_active,
    fields: [],
  });

  protected readonly frame: ListFrameSettings<Doctor> = {
    title: 'doctors.title',
    emptyIcon: 'badge',
    emptyMessage: 'doctors.empty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    rowActions: [
      { name: 'edit', icon: 'edit', label: 'common.actions.edit', run: (doctor) => this.openForm(doctor), shows: () => this.canManage() },
      {
        name: 'deactivate',
        icon: 'person_off',
        label: 'common.actions.deactivate',
        run: (doctor) => this.deactivate(doctor),
        shows: (doctor) => this.canManage() && doctor.is_active,
        busy: true,
      },
    ],
  };

  protected openForm(doctor?: Doctor): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog<DoctorFormData, boolean>(DoctorForm, {
      data: doctor ? { id: String(doctor.id) } : null,
      width: '720px',
      maxWidth: '95vw',
      autoFocus: doctor ? undefined : 'first-tabbable',
    });
  }

  protected openFromStaff(): void {
    if (!this.canManage()) {
      return;
    }
    this.list.openDialog<undefined, boolean>(DoctorFromStaffDialog, { width: '640px', maxWidth: '95vw' });
  }

  /** At once, without asking; a failure shows nothing. */
  protected deactivate(doctor: Doctor): void {
    this.list.busy.run(doctor.id, 'deactivate', () => this.doctorService.deactivate(doctor.id), {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }
}
