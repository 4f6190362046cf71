import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, input } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { RouterLink } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { apiResource } from '../../core/lists/api-resource';
import { MoneyPipe } from '../../core/money/money.pipe';
import {
  PaymentFilterParams,
  PaymentSummary,
  paymentMethodLabel,
  periodKey,
  sameParams,
  summaryTitleKey,
} from '../../records/payment';
import { PaymentService } from '../../records/payment.service';

/**
 * What the clinic collected (or refunded, or has pending) over a period: the
 * total, the number of payments and the split by method, all computed by the
 * server. No period means the current day. A failed request leaves the
 * spinner: the card has nothing to show and says nothing more.
 */
@Component({
  selector: 'app-cash-summary',
  imports: [DatePipe, MatButtonModule, MatIconModule, MatProgressSpinnerModule, MoneyPipe, RouterLink, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './cash-summary.html',
  styleUrl: './cash-summary.scss',
})
export class CashSummary {
  private readonly paymentService = inject(PaymentService);

  /** The payments page's filter set; none on the dashboard. */
  readonly params = input<PaymentFilterParams>({});
  readonly showLink = input(false);

  /** The query as sent: a new object with the same filters asks nothing again. */
  private readonly query = computed(() => ({ ...this.params() }), { equal: sameParams });
  readonly summaryResource = apiResource<PaymentSummary>(() => ({ url: this.paymentService.summaryUrl, params: this.query() }));
  protected readonly summary = computed(() => this.summaryResource.value());

  protected readonly titleKey = computed(() => summaryTitleKey(this.summary()));
  /** The line's wording follows the dates asked for; the dates it shows are those of the answer. */
  protected readonly periodKey = computed(() => periodKey(this.query()));
  protected readonly methodLabel = paymentMethodLabel;

  /** Asks again: the payments page calls it after a refund. */
  reload(): void {
    this.summaryResource.reload();
  }
}
