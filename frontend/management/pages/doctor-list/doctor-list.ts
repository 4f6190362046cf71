import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe } from '@jsverse/transloco';

import { Avatar } from '../../../core/display/avatar';
import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { ActiveChip } from '../../../core/labels/active-chip';
import { activeBadge } from '../../../core/labels/status-tone';
import { ActiveFilter, isActiveParam } from '../../../core/lists/active-filter';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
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
    BusyButton,
    ListEmptyState,
    MatButtonModule,
    MatIconModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    MatTooltipModule,
    NgTemplateOutlet,
    RecordCard,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './doctor-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', '../account-list.scss'],
})
export class DoctorList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly doctorService = inject(DoctorService);

  readonly page = input(1, { transform: pageFromQuery });
  readonly isActive = input<string>();

  readonly list = listNavigation();
  readonly doctorsResource = apiResource(
    () => ({ url: DOCTORS_URL, params: listParams(this.page(), { is_active: isActiveParam(this.isActive()) }) }),
    { defaultValue: emptyPage<Doctor>() },
  );
  protected readonly rows = computed(() => this.doctorsResource.value().results);
  protected readonly totalCount = computed(() => this.doctorsResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canManage = computed(() => this.auth.hasRole('clinic_admin'));
  /** The row whose deactivation runs. */
  protected readonly busy = new BusyActions();

  protected readonly displayedColumns = ['photo', 'name', 'specialty', 'status', 'actions'];
  protected readonly displayName = doctorDisplayName;

  protected cardFor(doctor: Doctor): RecordCardData {
    return {
      title: doctorDisplayName(doctor),
      subtitle: doctor.specialty,
      photo: { src: doctor.user.photo, kind: 'doctor' },
      status: activeBadge(doctor.is_active),
      muted: !doctor.is_active,
      fields: [],
    };
  }

  protected openForm(doctor?: Doctor): void {
    if (!this.canManage()) {
      return;
    }
    this.dialog
      .open<DoctorForm, DoctorFormData, boolean>(DoctorForm, {
        data: doctor ? { id: String(doctor.id) } : null,
        width: '720px',
        maxWidth: '95vw',
        autoFocus: doctor ? undefined : 'first-tabbable',
      })
      .afterClosed()
      .subscribe((saved) => this.reloadAfter(saved));
  }

  protected openFromStaff(): void {
    if (!this.canManage()) {
      return;
    }
    this.dialog
      .open<DoctorFromStaffDialog, undefined, boolean>(DoctorFromStaffDialog, { width: '640px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe((saved) => this.reloadAfter(saved));
  }

  /** At once, without asking; a failure shows nothing. */
  protected deactivate(doctor: Doctor): void {
    this.busy.run(doctor.id, 'deactivate', () => this.doctorService.deactivate(doctor.id), {
      next: () => this.doctorsResource.reload(),
      error: () => undefined,
    });
  }

  private reloadAfter(saved: boolean | undefined): void {
    if (saved === true) {
      this.doctorsResource.reload();
    }
  }
}
