import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input, linkedSignal, numberAttribute } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { Observable, switchMap, tap } from 'rxjs';

import { Confirmation } from '../../../core/dialogs/confirmation';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { routeRecord } from '../../../core/routing/route-record';
import { AuthService } from '../../../core/session/auth.service';
import { AbnormalMark } from '../../components/abnormal-mark/abnormal-mark';
import { LabResultCorrection, LabResultCorrectionData } from '../../components/lab-result-correction/lab-result-correction';
import {
  Draft,
  Drafts,
  LAB_ORDER_STATUS_LABELS,
  LAB_ORDER_STATUS_TONES,
  LabOrder,
  LabOrderItem,
  LabStep,
  hasUnsavedDrafts,
  labOrderFlags,
  rebuildDrafts,
  referenceRange,
  resultEntries,
} from '../../data/laboratory';
import { LaboratoryService, labOrderUrl } from '../../data/laboratory.service';

/**
 * One laboratory order carried through its workflow: collection, analysis,
 * results and their PDFs, completion, the prescriber's validation, later
 * corrections and the report. What a user may do follows from the roles,
 * the doctor profile and the status; the server checks every request again.
 */
@Component({
  selector: 'app-lab-order-detail',
  imports: [
    AbnormalMark,
    DatePipe,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    RouterLink,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './lab-order-detail.html',
  styleUrls: ['../../../core/display/record-page.scss', './lab-order-detail.scss'],
})
export class LabOrderDetail {
  private readonly auth = inject(AuthService);
  private readonly confirmation = inject(Confirmation);
  private readonly dialog = inject(MatDialog);
  private readonly successNotifier = inject(SuccessNotifier);
  readonly laboratoryService = inject(LaboratoryService);

  /** The order's identifier from the route. */
  readonly id = input.required<number, unknown>({ transform: numberAttribute });
  private readonly record = routeRecord(this.id);

  readonly orderResource = apiResource<LabOrder>(() => (Number.isInteger(this.id()) ? labOrderUrl(this.id()) : undefined));
  /** The answer of the last action or correction on this order; a new id starts without one. */
  readonly updated = this.record.state<LabOrder | null>(null);
  readonly pending = this.record.state(false);
  readonly error = this.record.state<string | null>(null);

  readonly order = computed<LabOrder | null>(() => this.updated() ?? this.orderResource.value() ?? null);
  protected readonly notFound = computed(() => this.order() === null && !this.orderResource.isLoading());

  /** Rebuilt from each order on screen, keeping what the user typed where the saved result did not move. */
  readonly drafts = linkedSignal<{ id: number; order: LabOrder | null }, Drafts>({
    source: () => ({ id: this.id(), order: this.order() }),
    computation: ({ id, order }, previous) => {
      if (!order) {
        return {};
      }
      const before = previous && previous.source.id === id && previous.source.order ? { order: previous.source.order, drafts: previous.value } : null;
      return rebuildDrafts(order, before);
    },
  });

  readonly flags = computed(() => labOrderFlags(this.auth.roles(), this.auth.user()?.doctor_id, this.order()));

  protected readonly statusLabels = LAB_ORDER_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly statusTones = LAB_ORDER_STATUS_TONES;
  protected readonly referenceRange = referenceRange;

  protected draftOf(item: LabOrderItem): Draft {
    return this.drafts()[item.id] ?? { value: '', comment: '' };
  }

  setDraft(item: LabOrderItem, field: keyof Draft, text: string): void {
    this.drafts.update((drafts) => ({ ...drafts, [item.id]: { ...this.draftOf(item), [field]: text } }));
  }

  /** Every action goes through here: its answer replaces the order on screen, unless the page moved on. */
  private run(request: Observable<LabOrder>, noticeKey: string): void {
    this.pending.set(true);
    this.error.set(null);
    this.record.send(request, {
      next: (order) => {
        this.updated.set(order);
        this.pending.set(false);
        this.successNotifier.show(translate(noticeKey));
      },
      error: (failure) => {
        this.pending.set(false);
        this.error.set(toApiError(failure, translate('laboratory.saveError')).message);
      },
    });
  }

  /** A step, after its question when it has one; a no sends nothing. */
  async transition(action: LabStep, questionKey?: string): Promise<void> {
    const id = this.id();
    const go = this.record.forCurrent(() => this.run(this.laboratoryService.transition(id, action), `laboratory.done.${action}`));
    if (questionKey && !(await this.confirmation.ask(translate(questionKey)))) {
      return;
    }
    go();
  }

  /**
   * Complete sends the results to the doctor: values typed but not saved
   * are saved first, as Save results would, and nothing is completed when
   * that save fails.
   */
  async complete(): Promise<void> {
    const id = this.id();
    const go = this.record.forCurrent(() => {
      const order = this.order();
      const entries = order && hasUnsavedDrafts(order, this.drafts()) ? resultEntries(order, this.drafts()) : [];
      const completing = this.laboratoryService.transition(id, 'complete');
      const request =
        entries.length === 0
          ? completing
          : this.laboratoryService.recordResults(id, entries).pipe(
              // Saved even if completing then fails: the screen shows what the server holds.
              tap(this.record.forCurrent((saved: LabOrder) => this.updated.set(saved))),
              switchMap(() => completing),
            );
      this.run(request, 'laboratory.done.complete');
    });
    if (!(await this.confirmation.ask(translate('laboratory.confirm.complete')))) {
      return;
    }
    go();
  }

  saveResults(): void {
    const order = this.order();
    if (!order) {
      return;
    }
    const entries = resultEntries(order, this.drafts());
    if (entries.length > 0) {
      this.run(this.laboratoryService.recordResults(this.id(), entries), 'laboratory.done.results');
    }
  }

  /** The chooser is cleared each time, so that picking the same PDF again attaches it again. */
  onFileSelected(item: LabOrderItem, input: HTMLInputElement): void {
    const file = input.files?.[0];
    input.value = '';
    if (file) {
      this.run(this.laboratoryService.attachFile(this.id(), item.id, file), 'laboratory.done.attachment');
    }
  }

  /** Straight from the click: in a browser the tab must open before the request goes out. */
  openAttachment(item: LabOrderItem): void {
    void openPdfStream(this.laboratoryService.downloadAttachment(this.id(), item.id));
  }

  downloadPdf(): void {
    void openPdfStream(this.laboratoryService.downloadPdf(this.id()));
  }

  correct(item: LabOrderItem): void {
    this.dialog
      .open<LabResultCorrection, LabResultCorrectionData, LabOrder>(LabResultCorrection, {
        data: { orderId: this.id(), item },
        width: '560px',
        maxWidth: '95vw',
      })
      .afterClosed()
      .subscribe(
        this.record.forCurrent((corrected?: LabOrder) => {
          if (corrected) {
            this.updated.set(corrected);
          }
        }),
      );
  }
}
