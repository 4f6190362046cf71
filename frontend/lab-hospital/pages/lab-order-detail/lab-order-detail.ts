import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, effect, inject, input, linkedSignal, numberAttribute, untracked } from '@angular/core';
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
import { drawnInPieces } from '../../../core/display/drawn-in-pieces';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { routeRecord } from '../../../core/routing/route-record';
import { AuthService } from '../../../core/session/auth.service';
import { AbnormalMark } from '../../../widgets/abnormal-mark/abnormal-mark';
import { LabResultCorrection, LabResultCorrectionData } from '../../components/lab-result-correction/lab-result-correction';
import {
  Bound,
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
} from '../../../records/laboratory';
import { LaboratoryService, labOrderUrl } from '../../../records/laboratory.service';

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
    BusyButton,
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
  private readonly language = inject(LanguageService).current();
  readonly laboratoryService = inject(LaboratoryService);

  /** The order's identifier from the route. */
  readonly id = input.required<number, unknown>({ transform: numberAttribute });
  private readonly record = routeRecord(this.id);

  readonly orderResource = apiResource<LabOrder>(() => (Number.isInteger(this.id()) ? labOrderUrl(this.id()) : undefined));
  /** The answer of the last action or correction on this order; a new id starts without one. */
  readonly updated = this.record.state<LabOrder | null>(null);
  /** The order's action under way (a step, a save, a document), from the press to its answer: one at a time. */
  protected readonly busy = new BusyActions();
  readonly pending = computed(() => this.busy.isBusy(this.id()));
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

  /**
   * The order's tests, a screenful first: sixty cards, with two fields each
   * while results are entered, keep the order off the screen a long while.
   */
  protected readonly items = drawnInPieces(() => this.order()?.items ?? [], { first: 5, step: 3 });
  private readonly entering = computed(() => this.flags().canEnter);

  constructor() {
    // Another order, or the entry fields coming onto every card, is drawn anew.
    let shown: { id: number; entering: boolean } | null = null;
    effect(() => {
      const now = { id: this.id(), entering: this.entering() };
      if (shown !== null && (now.id !== shown.id || (now.entering && !shown.entering))) {
        untracked(() => this.items.restart());
      }
      shown = now;
    });
  }

  protected readonly statusLabels = LAB_ORDER_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly statusTones = LAB_ORDER_STATUS_TONES;
  protected readonly referenceRange = (low: Bound, high: Bound) => referenceRange(low, high, this.language);

  protected draftOf(item: LabOrderItem): Draft {
    return this.drafts()[item.id] ?? { value: '', comment: '' };
  }

  setDraft(item: LabOrderItem, field: keyof Draft, text: string): void {
    this.drafts.update((drafts) => ({ ...drafts, [item.id]: { ...this.draftOf(item), [field]: text } }));
  }

  /**
   * Every action goes through here, one at a time for the order from the
   * press to its answer: its question first when it has one (a no sends
   * nothing), then the request, made when it is sent.
   */
  private run(action: string, request: () => Observable<LabOrder>, noticeKey: string, questionKey?: string): void {
    // Made at the press: a yes given once the page shows another order sends nothing.
    const send = this.record.forCurrent(() => {
      this.error.set(null);
      // The answer replaces the order on screen, unless the page moved on meanwhile.
      return this.record.send(request(), {
        next: (order) => {
          this.updated.set(order);
          this.successNotifier.show(translate(noticeKey));
        },
        error: (failure) => this.error.set(toApiError(failure, translate('laboratory.saveError')).message),
      });
    });
    this.busy.run(this.id(), action, async () => {
      if (questionKey && !(await this.confirmation.ask(translate(questionKey)))) {
        return;
      }
      await send();
    });
  }

  /** A step, after its question when it has one; a no sends nothing. */
  transition(action: LabStep, questionKey?: string): void {
    const id = this.id();
    this.run(action, () => this.laboratoryService.transition(id, action), `laboratory.done.${action}`, questionKey);
  }

  /**
   * Complete sends the results to the doctor: values typed but not saved
   * are saved first, as Save results would, and nothing is completed when
   * that save fails.
   */
  complete(): void {
    const id = this.id();
    const request = () => {
      const order = this.order();
      const entries = order && hasUnsavedDrafts(order, this.drafts()) ? resultEntries(order, this.drafts()) : [];
      const completing = this.laboratoryService.transition(id, 'complete');
      return entries.length === 0
        ? completing
        : this.laboratoryService.recordResults(id, entries).pipe(
            // Saved even if completing then fails: the screen shows what the server holds.
            tap(this.record.forCurrent((saved: LabOrder) => this.updated.set(saved))),
            switchMap(() => completing),
          );
    };
    this.run('complete', request, 'laboratory.done.complete', 'laboratory.confirm.complete');
  }

  saveResults(): void {
    const order = this.order();
    if (!order) {
      return;
    }
    const id = this.id();
    const entries = resultEntries(order, this.drafts());
    if (entries.length > 0) {
      this.run('saveResults', () => this.laboratoryService.recordResults(id, entries), 'laboratory.done.results');
    }
  }

  /** The chooser is cleared each time, so that picking the same PDF again attaches it again. */
  onFileSelected(item: LabOrderItem, input: HTMLInputElement): void {
    const file = input.files?.[0];
    input.value = '';
    if (file) {
      const id = this.id();
      this.run(attachAction(item), () => this.laboratoryService.attachFile(id, item.id, file), 'laboratory.done.attachment');
    }
  }

  protected readonly attachAction = attachAction;
  protected readonly attachmentAction = attachmentAction;

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The order waits until the document is shown, as it does for its
   * other actions, so a second press fetches no second copy.
   */
  openAttachment(item: LabOrderItem): void {
    const id = this.id();
    this.busy.run(id, attachmentAction(item), () => openPdfStream(this.laboratoryService.downloadAttachment(id, item.id)));
  }

  downloadPdf(): void {
    const id = this.id();
    this.busy.run(id, 'pdf', () => openPdfStream(this.laboratoryService.downloadPdf(id)));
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

/** Each item's attach button shows its own upload under way. */
function attachAction(item: LabOrderItem): string {
  return `attach-${item.id}`;
}

/** Each item's document shows its own opening under way. */
function attachmentAction(item: LabOrderItem): string {
  return `attachment-${item.id}`;
}
