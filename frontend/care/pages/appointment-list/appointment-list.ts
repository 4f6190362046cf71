import { ChangeDetectionStrategy, Component, booleanAttribute, computed, inject, input, signal } from '@angular/core';
import { MatButtonToggleModule } from '@angular/material/button-toggle';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MatIconModule } from '@angular/material/icon';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { toIsoDate } from '../../../core/dates/iso-date';
import { RecordCardData } from '../../../core/display/record-card';
import { openPdfStream } from '../../../core/documents/document-delivery';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { ExportAction, ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { ListPageState } from '../../../core/lists/list-page-state';
import { RowActionItem } from '../../../core/lists/row-action';
import { SelectFilter, SelectFilterSettings } from '../../../core/lists/select-filter';
import { AuthService } from '../../../core/session/auth.service';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';
import { AppointmentAssignDialog } from '../../components/appointment-assign-dialog/appointment-assign-dialog';
import { AppointmentForm, AppointmentFormData, AppointmentFormResult } from '../../components/appointment-form/appointment-form';
import {
  APPOINTMENT_STATUSES,
  APPOINTMENT_STATUS_LABELS,
  APPOINTMENT_TABLE_TONES,
  Appointment,
  AppointmentActions,
  StatusChange,
  appointmentActions,
  appointmentListParams,
  canManage,
  checkedInFromQuery,
  isCheckedIn,
  isFrontDesk,
  isUnassigned,
  periodFromQuery,
  queueTicket,
  slipFileName,
  ticketFileName,
} from '../../../records/appointment';
import { APPOINTMENTS_URL, AppointmentService } from '../../../records/appointment.service';

/** How long the notice after a booking or a walk-in offers its document. */
export const PRINT_OFFER_MS = 10_000;

const SCAN_DIALOG_WIDTH = '480px';

/** The day's list of the front desk and the doctors: filters, status moves, check-in, slips and tickets. */
@Component({
  selector: 'app-appointment-list',
  imports: [
    ExportAction,
    ListAction,
    ListColumn,
    ListFrame,
    MatButtonToggleModule,
    MatCheckboxModule,
    MatIconModule,
    MatTooltipModule,
    StatusChip,
    SelectFilter,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './appointment-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './appointment-list.scss'],
})
export class AppointmentList {
  private readonly auth = inject(AuthService);
  private readonly appointmentService = inject(AppointmentService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly barcodeScanner = inject(BarcodeScanner);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });
  readonly period = input(periodFromQuery(undefined), { transform: periodFromQuery });
  readonly status = input<string>();
  readonly patientNumber = input<string>();
  readonly checkedIn = input(undefined, { transform: checkedInFromQuery });
  readonly unassigned = input(false, { transform: booleanAttribute });

  // The query keeps the server's own keys and values for the address's filters (see `appointmentListParams`).
  readonly list = new ListPageState<Appointment>(
    this.page,
    () => ({
      url: APPOINTMENTS_URL,
      params: appointmentListParams({
        page: this.page(),
        period: this.period(),
        status: this.status(),
        patientNumber: this.patientNumber(),
        checkedIn: this.checkedIn(),
        unassigned: this.unassigned(),
      }),
    }),
    this.patientNumber,
    'patientNumber',
  );

  /** The day the rules call today: the page's, even when it stays open past midnight. */
  readonly today = toIsoDate(new Date());
  readonly canManage = computed(() => canManage(this.auth.roles()));
  readonly isFrontDesk = computed(() => isFrontDesk(this.auth.roles()));
  /** The take action's failure, above the list; replaced by the next take. */
  protected readonly actionError = signal<string | null>(null);
  protected readonly statusFilter: SelectFilterSettings = {
    values: APPOINTMENT_STATUSES,
    labels: APPOINTMENT_STATUS_LABELS,
    label: 'common.status',
    minWidth: 200,
  };
  protected readonly tableTones = APPOINTMENT_TABLE_TONES;
  protected readonly queueTicket = queueTicket;
  protected readonly isCheckedIn = isCheckedIn;
  protected readonly isUnassigned = isUnassigned;
  protected readonly unassignedClass = (appointment: Appointment): string => (isUnassigned(appointment) ? 'unassigned' : '');

  protected actionsFor(appointment: Appointment): AppointmentActions {
    return appointmentActions(this.auth.roles(), appointment, this.today);
  }

  protected statusLabel(appointment: Appointment): string {
    return (APPOINTMENT_STATUS_LABELS as Record<string, string>)[appointment.status] ?? '';
  }

  protected dateTime(appointment: Appointment): string {
    return `${appointment.date} · ${appointment.time}`;
  }

  protected readonly cardFor = (appointment: Appointment): RecordCardData => {
    const label = this.statusLabel(appointment);
    return {
      title: appointment.patient_display,
      subtitle: appointment.doctor_display,
      icon: 'event',
      ...(label ? { status: { label, tone: statusTone(appointment.status) } } : {}),
      fields: [
        { label: translate('appointments.dateTime'), value: this.dateTime(appointment) },
        ...(appointment.department_display ? [{ label: translate('appointments.department'), value: appointment.department_display }] : []),
        ...(isCheckedIn(appointment) ? [{ label: translate('appointments.checkedInLabel'), value: queueTicket(appointment) }] : []),
      ],
    };
  };

  /** Whether the rules offer an action on this row, for the row actions' `shows`. */
  private readonly offered = (action: keyof AppointmentActions) => (appointment: Appointment) => this.actionsFor(appointment)[action];

  protected readonly frame: ListFrameSettings<Appointment> = {
    title: 'appointments.title',
    // The patient number, typed or read from the slip: no search icon, a scan button instead.
    search: {
      name: 'patientNumber',
      fieldClass: 'patient-number',
      label: 'appointments.patientNumber',
      placeholder: 'appointments.ticketPlaceholder',
      scan: { label: 'appointments.scanTicket', run: () => void this.scan() },
    },
    emptyIcon: 'event_busy',
    emptyMessage: 'appointments.empty',
    cardFor: this.cardFor,
    rowIds: true,
    rowActions: [
      {
        name: 'take',
        icon: 'assignment_ind',
        label: 'appointments.take',
        run: (a) => this.take(a),
        shows: this.offered('take'),
        busy: 'take',
        labelled: true,
      },
      { name: 'assign', icon: 'person_add', label: 'appointments.assign', run: (a) => this.assign(a), shows: this.offered('assign') },
      {
        name: 'check-in',
        icon: 'how_to_reg',
        label: 'appointments.checkIn',
        run: (a) => this.checkIn(a),
        shows: this.offered('checkIn'),
        busy: 'checkIn',
      },
      {
        name: 'print-slip',
        icon: 'print',
        label: 'appointments.printAppointmentSlip',
        run: (a) => this.printSlip(a),
        shows: this.offered('printSlip'),
        busy: 'printSlip',
      },
      {
        name: 'print-ticket',
        icon: 'confirmation_number',
        label: 'appointments.printSlip',
        run: (a) => this.printTicket(a),
        shows: this.offered('printTicket'),
        busy: 'printTicket',
      },
      this.statusAction('confirm', 'confirmed', { name: 'confirm', icon: 'event_available', label: 'appointments.confirm' }),
      { name: 'edit', icon: 'edit', label: 'common.actions.edit', run: (a) => this.openEdit(a), shows: this.offered('edit') },
      this.statusAction('complete', 'completed', { name: 'complete', icon: 'check_circle', label: 'appointments.markCompleted' }),
      this.statusAction('noShow', 'no_show', { name: 'no-show', icon: 'person_off', label: 'appointments.noShow' }),
      this.statusAction('cancel', 'cancelled', { name: 'cancel', icon: 'cancel', label: 'appointments.cancel' }),
    ],
  };

  /** A status move of the row, offered where the rule of that name allows it, which waits on the server under the new status. */
  private statusAction(
    rule: keyof AppointmentActions,
    status: StatusChange,
    button: Pick<RowActionItem<Appointment>, 'name' | 'icon' | 'label'>,
  ): RowActionItem<Appointment> {
    return { ...button, run: (appointment) => this.setStatus(appointment, status), shows: this.offered(rule), busy: status };
  }

  // ---- Filters ----

  protected setPeriod(period: string): void {
    this.list.setFilter('period', period === 'past' ? 'past' : null);
  }

  /** Unticked means no filter at all, never "only those not checked in". */
  protected setBox(name: 'checkedIn' | 'unassigned', ticked: boolean): void {
    this.list.setFilter(name, ticked ? 'true' : null);
  }

  /** A code read from the patient's slip, taken as if typed. */
  protected async scan(): Promise<void> {
    const code = await this.barcodeScanner.scan(SCAN_DIALOG_WIDTH);
    if (typeof code === 'string') {
      this.list.onSearchInput(code.trim());
    }
  }

  // ---- Row actions ----

  protected take(appointment: Appointment): void {
    const send = () => {
      this.actionError.set(null);
      return this.appointmentService.take(appointment.id);
    };
    this.list.busy.run(appointment.id, 'take', send, {
      next: () => {
        this.successNotifier.show(translate('appointments.taken'));
        this.list.reload();
      },
      error: (failure: unknown) => {
        this.actionError.set(toApiError(failure, translate('appointments.takeError')).message);
        // Someone else may have taken it: the row shows who.
        this.list.reload();
      },
    });
  }

  protected assign(appointment: Appointment): void {
    this.list.openDialog<Appointment, Appointment>(
      AppointmentAssignDialog,
      { data: appointment, width: '480px', maxWidth: '95vw' },
      () => this.successNotifier.show(translate('appointments.assigned')),
      (answer) => !!answer,
    );
  }

  /** Neither a status move nor a check-in reports a failure: the row simply stays as it was. */
  protected checkIn(appointment: Appointment): void {
    this.list.busy.run(appointment.id, 'checkIn', () => this.appointmentService.checkIn(appointment.id), {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }

  protected setStatus(appointment: Appointment, status: StatusChange): void {
    this.list.busy.run(appointment.id, status, () => this.appointmentService.setStatus(appointment.id, status), {
      next: () => this.list.reload(),
      error: () => undefined,
    });
  }

  /**
   * Straight from the click: in a browser the tab must open before the request
   * goes out. The row waits until the document is shown, so a second press
   * fetches no second copy.
   */
  protected printSlip(appointment: Appointment): void {
    const slip = () => openPdfStream(this.appointmentService.downloadSlipPdf(appointment.id), slipFileName(appointment));
    this.list.busy.run(appointment.id, 'printSlip', slip);
  }

  protected printTicket(appointment: Appointment): void {
    const ticket = () => openPdfStream(this.appointmentService.downloadTicketPdf(appointment.id), ticketFileName(appointment));
    this.list.busy.run(appointment.id, 'printTicket', ticket);
  }

  // ---- Dialogs ----

  protected openNew(): void {
    if (!this.canManage()) {
      return;
    }
    this.openForm(null, (created) => {
      this.successNotifier.notify(translate('appointments.savedPrintSlip'), {
        duration: PRINT_OFFER_MS,
        success: true,
        action: translate('appointments.printAppointmentSlipShort'),
        onAction: () => this.printSlip(created),
      });
    });
  }

  protected openWalkIn(): void {
    if (!this.isFrontDesk()) {
      return;
    }
    this.openForm({ walkIn: true }, (created) => {
      this.successNotifier.notify(translate('appointments.walkInDone', { ticket: queueTicket(created) }), {
        duration: PRINT_OFFER_MS,
        success: true,
        action: translate('appointments.printAppointmentSlipShort'),
        onAction: () => this.printTicket(created),
      });
    });
  }

  protected openEdit(appointment: Appointment): void {
    if (!this.canManage()) {
      return;
    }
    this.openForm({ id: appointment.id });
  }

  /** Reloads after any save; a created appointment then gets its print offer. */
  private openForm(data: AppointmentFormData, offer?: (created: Appointment) => void): void {
    this.list.openDialog<AppointmentFormData, AppointmentFormResult>(
      AppointmentForm,
      { data, width: '720px', maxWidth: '95vw' },
      (result) => {
        if (typeof result === 'object') {
          offer?.(result);
        }
      },
      (result) => !!result,
    );
  }

  /** Every appointment the user may see, whatever the filters and the period on screen. */
  protected exportCsv(): void {
    this.list.exportCsv(() => this.appointmentService.exportCsv(), translate('exports.appointments'));
  }
}
