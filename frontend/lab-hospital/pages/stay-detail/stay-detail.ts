import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, input, numberAttribute, viewChild } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { rowWindow } from '../../../core/lists/row-window';
import { routeRecord } from '../../../core/routing/route-record';
import { AuthService } from '../../../core/session/auth.service';
import { BedChoiceData, BedChoiceDialog } from '../../components/bed-choice-dialog/bed-choice-dialog';
import { DischargeDialog } from '../../components/discharge-dialog/discharge-dialog';
import { InpatientSummary } from '../../components/inpatient-summary/inpatient-summary';
import { VitalSignDialog, VitalSignResult } from '../../components/vital-sign-dialog/vital-sign-dialog';
import { VitalTrends } from '../../components/vital-trends/vital-trends';
import {
  ADMISSION_STATUS_LABELS,
  ADMISSION_STATUS_TONES,
  Admission,
  NursingNote,
  VITAL_FIELDS,
  VitalKey,
  VitalSign,
  stayDetailLocation,
  stayFlags,
  vitalValue,
} from '../../data/hospitalization';
import { HospitalizationService, admissionUrl, notesUrl, vitalsUrl } from '../../data/hospitalization.service';

/** One hospital stay through its life: admission, bed changes, discharge, care records and the summary. */
@Component({
  selector: 'app-stay-detail',
  imports: [
    BusyButton,
    DatePipe,
    InpatientSummary,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    RouterLink,
    StatusChip,
    TranslocoPipe,
    VitalTrends,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './stay-detail.html',
  styleUrls: ['../../../core/display/record-page.scss', './stay-detail.scss'],
})
export class StayDetail {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly confirmation = inject(Confirmation);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly language = inject(LanguageService).current();

  readonly id = input.required<number, unknown>({ transform: numberAttribute });
  private readonly record = routeRecord(this.id);

  readonly stayResource = apiResource<Admission | null>(() => admissionUrl(this.id()), { defaultValue: null });
  /** The stay the last action answered; another stay's page starts without one. */
  readonly updated = this.record.state<Admission | null>(null);
  readonly stay = computed(() => this.updated() ?? this.stayResource.value() ?? null);
  /** The page's alert line: a failed cancel or note. */
  readonly error = this.record.state<string | null>(null);
  /** A note is being sent. */
  readonly pending = this.record.state(false);
  /** The stay's cancellation or summary, from the press to its answer. */
  protected readonly busy = new BusyActions();
  /** A draft written for one patient never stays on screen for another. */
  readonly noteDraft = this.record.state('');

  protected readonly statusLabels = ADMISSION_STATUS_LABELS as Readonly<Partial<Record<string, string>>>;
  protected readonly statusTones = ADMISSION_STATUS_TONES;
  protected readonly vitalFields = VITAL_FIELDS;

  readonly flags = computed(() =>
    stayFlags({ roles: this.auth.roles(), doctorId: this.auth.user()?.doctor_id ?? null }, this.stay()?.status ?? null),
  );
  /** Depends on the user alone: the care lists are read before the stay has answered. */
  private readonly isClinical = computed(() => this.auth.hasRole('doctor', 'nurse', 'clinic_admin'));

  readonly vitalsResource = apiResource<VitalSign[]>(() => (this.isClinical() ? vitalsUrl(this.id()) : undefined), {
    defaultValue: [],
  });
  readonly notesResource = apiResource<NursingNote[]>(() => (this.isClinical() ? notesUrl(this.id()) : undefined), {
    defaultValue: [],
  });
  protected readonly vitals = computed(() => this.vitalsResource.value() ?? []);
  protected readonly notes = computed(() => this.notesResource.value() ?? []);
  private readonly vitalsBody = viewChild<ElementRef<HTMLElement>>('vitalsBody');
  /** A long stay's thousands of sets are drawn as they come near the screen. */
  protected readonly vitalRows = rowWindow(
    computed(() => this.vitals().length),
    this.vitalsBody,
  );
  protected readonly drawnVitals = computed(() => {
    const { start, end } = this.vitalRows.range();
    return this.vitals().slice(start, end);
  });

  protected readonly location = stayDetailLocation;
  protected readonly noteIsBlank = computed(() => this.noteDraft().trim() === '');

  vitalValue(entry: VitalSign, key: VitalKey): string {
    return vitalValue(entry, key, this.language);
  }

  openBedChoice(mode: 'admit' | 'transfer'): void {
    const stay = this.stay();
    if (!stay) {
      return;
    }
    this.dialog
      .open<BedChoiceDialog, BedChoiceData, Admission>(BedChoiceDialog, { data: { admission: stay, mode }, width: '560px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe(this.record.forCurrent((answer?: Admission) => this.applied(answer, `hospitalization.done.${mode}`)));
  }

  openDischarge(): void {
    const stay = this.stay();
    if (!stay) {
      return;
    }
    this.dialog
      .open<DischargeDialog, Admission, Admission>(DischargeDialog, { data: stay, width: '600px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe(this.record.forCurrent((answer?: Admission) => this.applied(answer, 'hospitalization.done.discharge')));
  }

  /** Busy from the press to the answer: a second press opens no second question. */
  cancel(): void {
    const stay = this.stay();
    if (!stay) {
      return;
    }
    // The question may outlive the page's stay: a yes cancels only the stay it was asked about.
    const send = this.record.forCurrent(() =>
      this.record.send(this.hospitalizationService.cancel(stay.id), {
        next: (answer) => this.applied(answer, 'hospitalization.done.cancel'),
        error: (failure) => this.error.set(toApiError(failure, translate('hospitalization.saveError')).message),
      }),
    );
    this.busy.run(stay.id, 'cancel', async () => {
      if (await this.confirmation.ask(translate('hospitalization.confirmCancel'))) {
        await send();
      }
    });
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The stay waits until the summary is shown, so a second press
   * fetches no second copy.
   */
  downloadPdf(): void {
    const stay = this.stay();
    if (stay) {
      this.busy.run(stay.id, 'pdf', () => openPdfStream(this.hospitalizationService.downloadPdf(stay.id)));
    }
  }

  applied(answer: Admission | null | undefined, key: string): void {
    if (!answer) {
      return;
    }
    this.updated.set(answer);
    // The failure shown before is over once something succeeds.
    this.error.set(null);
    this.successNotifier.show(translate(key));
  }

  openVitals(): void {
    this.dialog
      .open<VitalSignDialog, number, VitalSignResult>(VitalSignDialog, { data: this.id(), width: '720px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe(
        this.record.forCurrent((answer?: VitalSignResult) => {
          if (answer === undefined) {
            return;
          }
          this.error.set(null);
          this.successNotifier.show(translate('hospitalization.done.vitals'));
          this.vitalsResource.reload();
        }),
      );
  }

  addNote(): void {
    const text = this.noteDraft().trim();
    if (text === '' || this.pending()) {
      return;
    }
    this.pending.set(true);
    this.error.set(null);
    void this.record.send(this.hospitalizationService.addNote(this.id(), text), {
      next: () => {
        this.pending.set(false);
        this.noteDraft.set('');
        this.successNotifier.show(translate('hospitalization.done.note'));
        this.notesResource.reload();
      },
      error: (failure) => {
        this.pending.set(false);
        this.error.set(toApiError(failure, translate('hospitalization.saveError')).message);
      },
    });
  }
}
