import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { Router } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { RecordCardData } from '../../../core/display/record-card';
import { Tone, statusTone } from '../../../core/labels/status-tone';
import { CellText } from '../../../core/lists/cell-text';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { AuthService } from '../../../core/session/auth.service';
import { LAB_ORDER_STATUSES, LAB_ORDER_STATUS_LABELS, LAB_ORDER_STATUS_TONES, LabOrder, testNames } from '../../../records/laboratory';
import { LAB_ORDERS_URL } from '../../../records/laboratory.service';
import { AbnormalMark } from '../../../widgets/abnormal-mark/abnormal-mark';
import { LabOrderForm } from '../../components/lab-order-form/lab-order-form';

/** The laboratory's orders, filtered by status and searched; a doctor with a profile orders from here. */
@Component({
  selector: 'app-lab-order-list',
  imports: [AbnormalMark, CellText, ListAction, ListColumn, ListFrame, SelectFilter, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './lab-order-list.html',
  styleUrl: './lab-order-list.scss',
})
export class LabOrderList {
  private readonly auth = inject(AuthService);
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly status = input<string>();
  readonly search = input<string>();

  readonly list = listPage<LabOrder>({
    url: LAB_ORDERS_URL,
    page: this.page,
    text: this.search,
    filters: () => ({ status: this.status(), search: this.search() }),
  });
  readonly ordersResource = this.list.resource;

  readonly canCreate = computed(() => this.auth.hasRole('doctor') && this.auth.user()?.doctor_id != null);

  protected readonly statusLabels = LAB_ORDER_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly statusTones = LAB_ORDER_STATUS_TONES;
  protected readonly statusFilter: SelectFilterSettings = {
    values: LAB_ORDER_STATUSES,
    labels: this.statusLabels,
    allLabel: 'common.allFeminine',
    minWidth: 220,
  };
  protected readonly testNames = testNames;
  protected readonly rowClass = () => 'order-row';

  protected statusLabel(order: LabOrder): string {
    return this.statusLabels[order.status] ?? '';
  }

  protected statusTone(order: LabOrder): Tone {
    return statusTone(order.status, LAB_ORDER_STATUS_TONES);
  }

  protected readonly cardFor = (order: LabOrder): RecordCardData => ({
    title: order.patient_display,
    subtitle: order.number,
    icon: 'biotech',
    status: { label: this.statusLabel(order), tone: this.statusTone(order) },
    fields: [
      { label: translate('laboratory.tests'), value: testNames(order) },
      { label: translate('common.columns.doctor'), value: order.doctor_display },
      { label: translate('laboratory.requestedAt'), value: order.created_at, date: 'short' },
      ...(order.has_abnormal ? [{ label: translate('laboratory.abnormal'), value: translate('common.actions.yes') }] : []),
    ],
  });

  protected readonly frame: ListFrameSettings<LabOrder> = {
    title: 'laboratory.title',
    search: { placeholder: 'laboratory.orderSearch' },
    emptyIcon: 'biotech',
    emptyMessage: 'laboratory.ordersEmpty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    open: (order) => this.open(order),
  };

  protected open(order: LabOrder): void {
    void this.router.navigate(['/laboratory/orders', order.id]);
  }

  protected openCreate(): void {
    // A new order opens at once: the list is left, not reloaded.
    this.list.openDialog<undefined, LabOrder>(
      LabOrderForm,
      { width: '720px', maxWidth: '95vw', autoFocus: 'first-tabbable' },
      (created) => this.open(created),
      (created) => !!created,
    );
  }
}
