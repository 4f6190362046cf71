import { ChangeDetectionStrategy, Component, computed, inject, linkedSignal, signal } from '@angular/core';
import { FormsModule } from '@angular/forms';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { finalize } from 'rxjs';

import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { activeDepartmentChoices } from '../../../records/department';
import { DoctorCandidate, doctorCandidates, initialCandidate } from '../../../records/doctor';
import { DoctorService } from '../../data/doctor.service';
import { STAFF_URL } from '../../data/staff';

/** Gives an existing account a doctor profile: the administrator who also sees patients keeps one account. */
@Component({
  selector: 'app-doctor-from-staff-dialog',
  imports: [
    FormsModule,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './doctor-from-staff-dialog.html',
  styleUrl: './doctor-from-staff-dialog.scss',
})
export class DoctorFromStaffDialog {
  private readonly dialogRef = inject<MatDialogRef<DoctorFromStaffDialog, boolean>>(MatDialogRef);
  private readonly auth = inject(AuthService);
  private readonly doctorService = inject(DoctorService);
  private readonly successNotifier = inject(SuccessNotifier);

  private readonly selfId = computed(() => this.auth.user()?.id ?? null);
  protected readonly members = apiResource(() => ({ url: STAFF_URL, params: { is_active: true, page_size: 200 } }), {
    defaultValue: emptyPage<DoctorCandidate>(),
  });
  protected readonly departments = activeDepartmentChoices();
  protected readonly options = computed(() =>
    doctorCandidates(this.members.value().results, this.selfId(), translate('doctors.fromStaff.me')),
  );

  /** Starts on oneself when offered, else on no one. */
  protected readonly member = linkedSignal<number | null>(() => initialCandidate(this.options(), this.selfId()));
  protected readonly specialty = signal('');
  protected readonly professionalNumber = signal('');
  protected readonly department = signal<number | null>(null);
  protected readonly phone = signal('');

  protected readonly submitted = signal(false);
  protected readonly saving = signal(false);
  protected readonly error = signal<string | null>(null);

  protected readonly memberMissing = computed(() => this.submitted() && this.member() === null);
  protected readonly specialtyMissing = computed(() => this.submitted() && this.specialty().trim() === '');
  protected readonly numberMissing = computed(() => this.submitted() && this.professionalNumber().trim() === '');

  protected save(): void {
    this.submitted.set(true);
    const user = this.member();
    if (user === null || this.specialty().trim() === '' || this.professionalNumber().trim() === '' || this.saving()) {
      return;
    }
    this.saving.set(true);
    this.error.set(null);
    this.doctorService
      .fromStaff({
        user,
        specialty: this.specialty().trim(),
        professional_number: this.professionalNumber().trim(),
        department: this.department(),
        phone: this.phone().trim(),
      })
      .pipe(finalize(() => this.saving.set(false)))
      .subscribe({
        next: () => {
          if (user === this.selfId()) {
            // The new doctor role and doctor id take effect without signing in again.
            this.auth.refreshUser();
          }
          this.successNotifier.show(translate('doctors.fromStaff.saved'));
          this.dialogRef.close(true);
        },
        error: (failure: unknown) => this.error.set(toApiError(failure, translate('doctors.saveError')).message),
      });
  }
}
