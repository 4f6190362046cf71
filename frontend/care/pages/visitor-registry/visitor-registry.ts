import { DatePipe, NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { toIsoDate } from '../../../core/dates/iso-date';
import { whenSaved } from '../../../core/dialogs/when-saved';
import { RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyButton } from '../../../core/lists/busy-actions';
import { DateRangeFilter } from '../../../core/lists/date-range-filter';
import { ExportAction } from '../../../core/lists/list-action';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { ListColumn, ListFrame, ListFrameSettings, RowActions } from '../../../core/lists/list-frame';
import { localListPage } from '../../../core/lists/list-page-state';
import { emptyPage } from '../../../core/lists/paged-list';
import { RowAction } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { AuthService } from '../../../core/session/auth.service';
import { VisitEditDialog } from '../../components/visit-edit-dialog/visit-edit-dialog';
import { VisitForm } from '../../components/visit-form/visit-form';
import {
  ON_SITE_LIMIT,
  VISITOR_TYPES,
  VISITOR_TYPE_LABELS,
  VISIT_PRESENCE_TONES,
  VisitLog,
  beganOn,
  noHistoryFilters,
  visitBadge,
} from '../../data/visit';
import { VISITORS_URL, VisitorService } from '../../data/visitor.service';

/**
 * Who is in the building and who was: the check-in form, the visitors on
 * site with their check-out, and the searchable history. Its filters live
 * in the page, not in the address; leaving the page forgets them.
 */
@Component({
  selector: 'app-visitor-registry',
  imports: [
    BusyButton,
    DatePipe,
    DateRangeFilter,
    ExportAction,
    ListColumn,
    ListEmptyState,
    ListFrame,
    MatButtonModule,
    MatIconModule,
    MatProgressSpinnerModule,
    NgTemplateOutlet,
    RowAction,
    RowActions,
    SelectFilter,
    StatusChip,
    TranslocoPipe,
    VisitForm,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './visitor-registry.html',
  styleUrls: ['../../../core/lists/list-page.scss', './visitor-registry.scss'],
})
export class VisitorRegistry {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly visitorService = inject(VisitorService);
  private readonly successNotifier = inject(SuccessNotifier);

  readonly canExport = computed(() => this.auth.hasRole('clinic_admin'));

  // ---- On site ----

  readonly presentResource = apiResource(
    () => ({ url: VISITORS_URL, params: { present: 'true', page_size: ON_SITE_LIMIT } }),
    { defaultValue: emptyPage<VisitLog>() },
  );
  protected readonly present = computed(() => this.presentResource.value().results);
  /** What the list holds, never more than one request's worth. */
  protected readonly presentCount = computed(() => this.present().length);
  /** The last check-out's failure, above the on-site list. */
  protected readonly error = signal<string | null>(null);

  // ---- History: its page, filters and search live here, not in the address; each filter goes back to the first page ----

  /** The search goes out trimmed, after a pause in the typing; the box keeps the text as typed. */
  readonly history = localListPage<VisitLog>({ url: VISITORS_URL, filters: noHistoryFilters(), trimSearch: true });
  readonly historyResource = this.history.resource;
  protected readonly typeFilter: SelectFilterSettings = {
    name: 'visitor_type',
    fieldClass: 'type-filter',
    label: 'visitors.type',
    values: VISITOR_TYPES,
    labels: VISITOR_TYPE_LABELS,
    minWidth: 200,
  };
  protected readonly presenceTones = VISIT_PRESENCE_TONES;
  protected readonly visitedText = (visit: VisitLog): string => visit.visited_display || '—';

  protected typeLabel(visit: VisitLog): string {
    return (VISITOR_TYPE_LABELS as Record<string, string>)[visit.visitor_type] ?? '';
  }

  /** Only a visit that began today can be corrected; the day is read when the page is drawn. */
  protected canCorrect(visit: VisitLog): boolean {
    return beganOn(visit, toIsoDate(new Date()));
  }

  protected readonly cardFor = (visit: VisitLog): RecordCardData => ({
    title: visit.visitor_name,
    subtitle: this.typeLabel(visit),
    icon: 'badge',
    status: visitBadge(visit),
    fields: [
      { label: translate('visitors.purpose'), value: visit.purpose },
      { label: translate('visitors.visited'), value: visit.visited_display },
      { label: translate('visitors.checkedInAt'), value: visit.checked_in_at, date: 'short' },
      ...(visit.checked_out_at ? [{ label: translate('visitors.checkedOutAt'), value: visit.checked_out_at, date: 'short' }] : []),
    ],
  });

  protected readonly frame: ListFrameSettings<VisitLog> = {
    title: 'visitors.title',
    search: { placeholder: 'visitors.searchPlaceholder' },
    emptyIcon: 'badge',
    emptyMessage: 'visitors.historyEmpty',
    cardFor: this.cardFor,
    tableClass: 'history',
    cardListClass: 'history-cards',
    rowIds: true,
    keepRowsWhileLoading: true,
  };

  // ---- Actions ----

  private reloadBoth(): void {
    this.presentResource.reload();
    this.history.reload();
  }

  protected onCheckedIn(visit: VisitLog): void {
    this.successNotifier.show(translate('visitors.checkedIn', { name: visit.visitor_name }));
    this.reloadBoth();
  }

  protected checkOut(visit: VisitLog): void {
    const send = () => {
      this.error.set(null);
      return this.visitorService.checkOut(visit.id);
    };
    // Each button waits for its own request only, and a second press on it
    // sends nothing: no visitor is checked out twice, however quickly the
    // front desk works through the list.
    this.history.busy.run(visit.id, 'checkOut', send, {
      next: () => {
        this.successNotifier.show(translate('visitors.checkedOut', { name: visit.visitor_name }));
        this.reloadBoth();
      },
      error: (failure: unknown) => this.error.set(toApiError(failure, translate('visitors.saveError')).message),
    });
  }

  protected correct(visit: VisitLog): void {
    whenSaved<VisitLog>(
      this.dialog.open<VisitEditDialog, VisitLog, VisitLog>(VisitEditDialog, { data: visit, width: '720px', maxWidth: '95vw' }),
      () => {
        this.successNotifier.show(translate('visitors.updated'));
        this.reloadBoth();
      },
      (answer) => !!answer,
    );
  }

  /** The history as filtered on screen, all its pages. */
  protected exportCsv(): void {
    this.history.exportCsv(() => this.visitorService.exportCsv(this.history.filters()), translate('visitors.exportFilename'));
  }
}
