import { DatePipe, NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDatepickerModule } from '@angular/material/datepicker';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { toIsoDate } from '../../../core/dates/iso-date';
import { whenSaved } from '../../../core/dialogs/when-saved';
import { isHandset } from '../../../core/display/handset';
import { RecordCardData } from '../../../core/display/record-card';
import { saveFile } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { ListColumn, ListFrame, ListFrameState, RowActions } from '../../../core/lists/list-frame';
import { RowAction } from '../../../core/lists/row-action';
import { SearchTimer } from '../../../core/lists/list-navigation';
import { PAGE_SIZE, emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { VisitEditDialog } from '../../components/visit-edit-dialog/visit-edit-dialog';
import { VisitForm } from '../../components/visit-form/visit-form';
import {
  HistoryFilters,
  ON_SITE_LIMIT,
  VISITOR_TYPES,
  VISITOR_TYPE_LABELS,
  VISIT_PRESENCE_TONES,
  VisitLog,
  VisitorType,
  beganOn,
  historyParams,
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
    ListColumn,
    ListEmptyState,
    ListFrame,
    MatButtonModule,
    MatDatepickerModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    NgTemplateOutlet,
    RowAction,
    RowActions,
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
  /**
   * The visits whose check-out is running. Each button waits for its own
   * request only, and a second press on it sends nothing: no visitor is
   * checked out twice, however quickly the front desk works through the list.
   */
  protected readonly busy = new BusyActions();
  /** The last check-out's failure, above the on-site list. */
  protected readonly error = signal<string | null>(null);

  // ---- History ----

  readonly historyPage = signal(1);
  readonly filters = signal<HistoryFilters>(noHistoryFilters());
  /** The search box's text as typed; the filter takes it trimmed after a pause. */
  protected readonly searchInput = signal('');
  private readonly searchTimer = new SearchTimer();

  readonly historyResource = apiResource(
    () => ({ url: VISITORS_URL, params: historyParams(this.historyPage(), this.filters()) }),
    { defaultValue: emptyPage<VisitLog>() },
  );
  /** The history's wiring for the list frame: its state lives here, not in the address. */
  protected readonly history: ListFrameState<VisitLog> = {
    page: this.historyPage,
    pageSize: PAGE_SIZE,
    resource: this.historyResource,
    rows: computed(() => this.historyResource.value().results),
    totalCount: computed(() => this.historyResource.value().count),
    isHandset: isHandset(),
    busy: this.busy,
    searchInput: this.searchInput,
    onSearchInput: (text) => this.onSearchInput(text),
    onPageChange: (event) => this.onPageChange(event),
  };

  protected readonly displayedColumns = ['name', 'type', 'visited', 'checkedInAt', 'checkedOutAt', 'actions'];
  protected readonly types = VISITOR_TYPES;
  protected readonly typeLabels = VISITOR_TYPE_LABELS;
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

  // ---- History filters: each one goes back to the first page ----

  private setFilters(change: Partial<HistoryFilters>): void {
    this.filters.update((filters) => ({ ...filters, ...change }));
    this.historyPage.set(1);
  }

  protected onSearchInput(text: string): void {
    this.searchInput.set(text);
    this.searchTimer.schedule(() => this.setFilters({ search: text.trim() }));
  }

  protected setType(visitorType: VisitorType | ''): void {
    this.setFilters({ visitorType });
  }

  protected setDate(bound: 'dateFrom' | 'dateTo', date: Date | null): void {
    this.setFilters({ [bound]: date instanceof Date && !Number.isNaN(date.getTime()) ? date : null });
  }

  protected onPageChange(event: Pick<PageEvent, 'pageIndex'>): void {
    this.historyPage.set(event.pageIndex + 1);
  }

  // ---- Actions ----

  private reloadBoth(): void {
    this.presentResource.reload();
    this.historyResource.reload();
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
    this.busy.run(visit.id, 'checkOut', send, {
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
    this.visitorService.exportCsv(this.filters()).subscribe({
      next: (bytes) => void saveFile(bytes, translate('visitors.exportFilename')),
      error: () => undefined,
    });
  }
}
