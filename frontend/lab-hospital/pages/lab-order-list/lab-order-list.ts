import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatPaginatorModule } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatTableModule } from '@angular/material/table';
import { Router } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { StatusChip } from '../../../core/labels/status-chip';
import { Tone, statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listNavigation, listParams, pageFromQuery } from '../../../core/lists/list-navigation';
import { emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { AbnormalMark } from '../../../widgets/abnormal-mark/abnormal-mark';
import { LabOrderForm } from '../../components/lab-order-form/lab-order-form';
import { LAB_ORDER_STATUSES, LAB_ORDER_STATUS_LABELS, LAB_ORDER_STATUS_TONES, LabOrder, testNames } from '../../../records/laboratory';
import { LAB_ORDERS_URL } from '../../../records/laboratory.service';

/** The laboratory's orders, filtered by status and searched; a doctor with a profile orders from here. */
@Component({
  selector: 'app-lab-order-list',
  imports: [
    AbnormalMark,
    DatePipe,
    ListEmptyState,
    MatButtonModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatTableModule,
    RecordCard,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './lab-order-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './lab-order-list.scss'],
})
export class LabOrderList {
  private readonly auth = inject(AuthService);
  private readonly dialog = inject(MatDialog);
  private readonly router = inject(Router);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly status = input<string>();
  readonly search = input<string>();

  readonly list = listNavigation(this.search);
  readonly ordersResource = apiResource(
    () => ({ url: LAB_ORDERS_URL, params: listParams(this.page(), { status: this.status(), search: this.search() }) }),
    { defaultValue: emptyPage<LabOrder>() },
  );
  protected readonly orders = computed(() => this.ordersResource.value().results);
  protected readonly totalCount = computed(() => this.ordersResource.value().count);
  protected readonly isHandset = isHandset();

  readonly canCreate = computed(() => this.auth.hasRole('doctor') && this.auth.user()?.doctor_id != null);

  protected readonly statuses = LAB_ORDER_STATUSES;
  protected readonly statusLabels = LAB_ORDER_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly statusTones = LAB_ORDER_STATUS_TONES;
  protected readonly displayedColumns = ['number', 'patient', 'doctor', 'tests', 'status', 'created_at'];
  protected readonly testNames = testNames;

  protected statusLabel(order: LabOrder): string {
    return this.statusLabels[order.status] ?? '';
  }

  protected statusTone(order: LabOrder): Tone {
    return statusTone(order.status, LAB_ORDER_STATUS_TONES);
  }

  protected cardFor(order: LabOrder): RecordCardData {
    return {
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
    };
  }

  protected open(order: LabOrder): void {
    void this.router.navigate(['/laboratory/orders', order.id]);
  }

  protected openCreate(): void {
    this.dialog
      .open<LabOrderForm, undefined, LabOrder>(LabOrderForm, { width: '720px', maxWidth: '95vw', autoFocus: 'first-tabbable' })
      .afterClosed()
      .subscribe((created) => {
        if (created) {
          this.open(created);
        }
      });
  }
}
