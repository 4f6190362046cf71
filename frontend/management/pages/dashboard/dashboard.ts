import { DatePipe } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { RouterLink } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { APPOINTMENT_STATUS_LABELS, Appointment } from '../../../records/appointment';
import { BarChart } from '../../../core/charts/bar-chart';
import { DonutChart } from '../../../core/charts/donut-chart';
import { EmptyState } from '../../../core/display/empty-state';
import { KpiCard, KpiTone } from '../../../core/display/kpi-card';
import { StatusChip } from '../../../core/labels/status-chip';
import { LanguageService } from '../../../core/language/language.service';
import { apiResource } from '../../../core/lists/api-resource';
import { PagedList, emptyPage } from '../../../core/lists/paged-list';
import { AuthService } from '../../../core/session/auth.service';
import { CashSummary } from '../../../widgets/cash-summary/cash-summary';
import { AuditEntry, actionLabel, modelLabel } from '../../data/audit';
import { DashboardCharts, DashboardStats, SCHEDULE_TONES, dashboardFlags, dashboardRequests, patientInitials } from './dashboard-stats';

/** One key figure card: its class, look, dictionary label and reading. */
interface KpiFigure {
  name: string;
  icon: string;
  tone: KpiTone;
  label: string;
  value: () => number;
  loading: () => boolean;
}

/**
 * The office roles' landing page: key figures, today's schedule, three
 * charts and, for administrators, the latest journal entries. Each block is
 * shown, and its request sent, only for the roles it serves; every request
 * goes once, when the page opens.
 */
@Component({
  selector: 'app-dashboard',
  imports: [
    BarChart,
    CashSummary,
    DatePipe,
    DonutChart,
    EmptyState,
    KpiCard,
    MatButtonModule,
    MatIconModule,
    MatProgressSpinnerModule,
    RouterLink,
    StatusChip,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './dashboard.html',
  styleUrl: './dashboard.scss',
})
export class Dashboard {
  private readonly auth = inject(AuthService);

  readonly flags = dashboardFlags((...roles) => this.auth.hasRole(...roles));
  private readonly requests = dashboardRequests(this.flags, new Date());
  protected readonly charts = new DashboardCharts(inject(LanguageService).current());

  readonly todaysAppointments = apiResource<PagedList<Appointment>>(() => this.requests.todaysAppointments, { defaultValue: emptyPage() });
  readonly draftConsultations = apiResource<PagedList<unknown>>(() => this.requests.draftConsultations, { defaultValue: emptyPage() });
  readonly draftPrescriptions = apiResource<PagedList<unknown>>(() => this.requests.draftPrescriptions, { defaultValue: emptyPage() });
  readonly issuedInvoices = apiResource<PagedList<unknown>>(() => this.requests.issuedInvoices, { defaultValue: emptyPage() });
  readonly pendingPaymentInvoices = apiResource<PagedList<unknown>>(() => this.requests.pendingPaymentInvoices, { defaultValue: emptyPage() });
  readonly stats = apiResource<DashboardStats>(() => this.requests.stats);
  readonly recentActivity = apiResource<PagedList<AuditEntry>>(() => this.requests.recentActivity, { defaultValue: emptyPage() });

  protected readonly firstName = computed(() => this.auth.user()?.first_name?.trim() ?? '');

  readonly unpaidInvoicesCount = computed(() => this.issuedInvoices.value().count + this.pendingPaymentInvoices.value().count);
  readonly unpaidLoading = computed(() => this.issuedInvoices.isLoading() || this.pendingPaymentInvoices.isLoading());

  /** The key figures each role sees, in reading order. */
  protected readonly kpis = (<(KpiFigure | false)[]>[
    this.flags.seesSchedule && {
      name: 'kpi-today',
      icon: 'event',
      tone: 'primary',
      label: 'dashboard.todayAppointments',
      value: () => this.todaysAppointments.value().count,
      loading: () => this.todaysAppointments.isLoading(),
    },
    this.flags.seesClinicalQueue && {
      name: 'kpi-draft-consultations',
      icon: 'medical_information',
      tone: 'accent',
      label: 'dashboard.draftConsultations',
      value: () => this.draftConsultations.value().count,
      loading: () => this.draftConsultations.isLoading(),
    },
    this.flags.seesClinicalQueue && {
      name: 'kpi-draft-prescriptions',
      icon: 'description',
      tone: 'secondary',
      label: 'dashboard.draftPrescriptions',
      value: () => this.draftPrescriptions.value().count,
      loading: () => this.draftPrescriptions.isLoading(),
    },
    this.flags.seesBilling && {
      name: 'kpi-unpaid',
      icon: 'receipt_long',
      tone: 'warning',
      label: 'dashboard.unpaidInvoices',
      value: this.unpaidInvoicesCount,
      loading: this.unpaidLoading,
    },
  ]).filter((kpi) => kpi !== false);

  protected readonly schedule = computed(() => this.todaysAppointments.value().results.slice(0, 5));
  protected readonly activity = computed(() => this.recentActivity.value().results.slice(0, 8));

  readonly appointmentsChart = computed(() => this.charts.appointments(this.stats.value()));
  readonly revenueChart = computed(() => this.charts.revenue(this.stats.value()));
  readonly invoicesChart = computed(() => this.charts.invoices(this.stats.value()));

  protected readonly scheduleTones = SCHEDULE_TONES;
  protected readonly initials = patientInitials;
  protected readonly actionLabel = actionLabel;
  protected readonly modelLabel = modelLabel;
  protected readonly money = (value: number) => this.charts.money(value, this.stats.value()?.currency ?? '');

  protected statusLabel(status: string): string {
    return Object.hasOwn(APPOINTMENT_STATUS_LABELS, status) ? (APPOINTMENT_STATUS_LABELS as Record<string, string>)[status] : '';
  }
}
