import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTooltipModule } from '@angular/material/tooltip';
import { Router, RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { KpiCard, KpiTone } from '../../../core/display/kpi-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { AuthService } from '../../../core/session/auth.service';
import { AdmissionForm } from '../../components/admission-form/admission-form';
import {
  Admission,
  BED_STATUSES,
  BED_STATUS_LABELS,
  BED_STATUS_TONES,
  Bed,
  BedAction,
  BedStatus,
  BoardRoom,
  bedActions,
  bedCounts,
  bedsOfDepartment,
  boardDepartments,
  boardFlags,
  boardGroups,
  occupiedCount,
} from '../../data/hospitalization';
import { BOARD_URL, HospitalizationService } from '../../data/hospitalization.service';

/** The icon of each bed status, on its counter. */
const STATUS_ICONS: Readonly<Record<BedStatus, string>> = {
  free: 'check_circle',
  occupied: 'bed',
  cleaning: 'cleaning_services',
  out_of_service: 'build',
};

/** Where every bed stands and who lies in it; bed actions and new admissions. */
@Component({
  selector: 'app-ward-board',
  imports: [
    BusyButton,
    KpiCard,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatTooltipModule,
    RouterLink,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './ward-board.html',
  styleUrls: ['../../../core/lists/list-page.scss', './ward-board.scss'],
})
export class WardBoard {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly router = inject(Router);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly statuses = BED_STATUSES;
  protected readonly statusLabels = BED_STATUS_LABELS;
  protected readonly statusTones = BED_STATUS_TONES;
  protected readonly statusIcons = STATUS_ICONS;

  private readonly flags = computed(() => boardFlags({ roles: this.auth.roles(), doctorId: this.auth.user()?.doctor_id ?? null }));
  readonly canAdmit = computed(() => this.flags().canAdmit);
  readonly canOpenStay = computed(() => this.flags().canOpenStay);
  readonly canClean = computed(() => this.flags().canClean);
  readonly isAdmin = computed(() => this.flags().isAdmin);

  /** The department filter: the page's own state, lost when the page is left. */
  readonly department = signal<number | null>(null);
  /** The beds whose action runs. */
  protected readonly busy = new BusyActions();
  readonly error = signal<string | null>(null);

  readonly bedsResource = apiResource<Bed[]>(() => BOARD_URL, { defaultValue: [] });
  private readonly beds = computed(() => this.bedsResource.value() ?? []);
  readonly departments = computed(() => boardDepartments(this.beds()));
  readonly visibleBeds = computed(() => bedsOfDepartment(this.beds(), this.department()));
  readonly counts = computed(() => bedCounts(this.visibleBeds()));
  readonly groups = computed(() => boardGroups(this.visibleBeds()));
  protected readonly loadingEmpty = computed(() => this.bedsResource.isLoading() && this.beds().length === 0);

  protected readonly occupiedCount = occupiedCount;

  protected tone(status: string): KpiTone {
    return statusTone(status, BED_STATUS_TONES);
  }

  protected actionsOf(bed: Bed): BedAction[] {
    return bedActions(bed.status, this.flags());
  }

  protected trackRoom(room: BoardRoom): string {
    return room.number;
  }

  openAdmission(): void {
    this.dialog
      .open<AdmissionForm, undefined, Admission>(AdmissionForm, { width: '640px', maxWidth: '95vw', autoFocus: 'first-tabbable' })
      .afterClosed()
      .subscribe((stay) => {
        if (stay) {
          void this.router.navigate(['/hospitalization/stays', stay.id]);
        }
      });
  }

  bedAction(bed: Bed, action: BedAction): void {
    const send = () => {
      this.error.set(null);
      return this.hospitalizationService.bedTransition(bed.id, action);
    };
    this.busy.run(bed.id, action, send, {
      next: () => {
        this.successNotifier.show(translate(`hospitalization.done.bed.${action}`));
        this.bedsResource.reload();
      },
      error: (failure: unknown) => this.error.set(toApiError(failure, translate('hospitalization.saveError')).message),
    });
  }
}
