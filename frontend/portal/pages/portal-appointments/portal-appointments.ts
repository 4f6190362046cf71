import { ChangeDetectionStrategy, Component, Injector, afterNextRender, inject, input, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { APPOINTMENT_STATUS_LABELS, Appointment } from '../../../records/appointment';
import { APPOINTMENTS_URL } from '../../../records/appointment.service';
import { toApiError } from '../../../core/http/api-error';
import { StatusChip } from '../../../core/labels/status-chip';
import { statusTone } from '../../../core/labels/status-tone';
import { pageFromQuery } from '../../../core/lists/list-navigation';
import { listPage } from '../../../core/lists/list-page-state';
import { PortalCardList } from '../../components/portal-card-list/portal-card-list';
import { openBookingDialog } from '../../components/portal-appointment-form/portal-appointment-form';
import { PORTAL_APPOINTMENT_TONES, appointmentWhen, isCancellable } from '../../data/portal-appointment';
import { PortalAppointmentService } from '../../data/portal-appointment.service';

/** The patient's appointments: booking a new one, and cancelling one far enough ahead. */
@Component({
  selector: 'app-portal-appointments',
  imports: [MatButtonModule, MatIconModule, MatProgressSpinnerModule, PortalCardList, StatusChip, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styleUrls: ['../../components/portal-card.scss'],
  styles: `
    .error-line {
      margin: 0 0 var(--space-3);
      color: var(--color-error);
      font-size: 0.875rem;
    }

    .cancel-row {
      display: flex;
      flex-wrap: wrap;
      align-items: center;
      gap: var(--space-2);
      padding-top: var(--space-2);
      border-top: 1px solid var(--color-border);
    }

    /* The cancellation and its yes in the warning colour. */
    .warn-button {
      --mat-button-outlined-label-text-color: var(--color-warning);
      --mat-button-filled-container-color: var(--color-warning);
    }

    .cancel-row .question {
      font-size: 0.875rem;
      font-weight: var(--font-weight-medium);
    }
  `,
  template: `
    <app-portal-card-list
      title="portal.nav.appointments"
      emptyMessage="portal.appointments.empty"
      emptyIcon="event_busy"
      [padded]="false"
      [list]="list"
    >
      <div listActions class="header-actions">
        <button mat-flat-button type="button" class="book" (click)="openBooking()">
          <mat-icon>add</mat-icon>
          {{ 'portal.appointments.book' | transloco }}
        </button>
      </div>
      @if (errorMessage(); as message) {
        <p class="error-line" role="alert">{{ message }}</p>
      }
      <ng-template #card let-appointment>
        <article class="portal-card appointment" [class]="'tone-' + tone(appointment.status)">
          <div class="card-head">
            <span class="card-title when">{{ when(appointment) }}</span>
            <app-status-chip [status]="appointment.status" [label]="statusLabels[appointment.status]" [tones]="tones" />
          </div>
          <p class="card-line doctor">{{ appointment.doctor_display }}</p>
          @if (appointment.reason) {
            <p class="card-line reason">{{ appointment.reason }}</p>
          }
          @if (cancellable(appointment)) {
            <div class="cancel-row">
              @if (confirmingCancelId() === appointment.id) {
                <span class="question">{{ 'portal.appointments.confirmCancel' | transloco }}</span>
                @if (busy.isBusy(appointment.id)) {
                  <mat-spinner diameter="20" class="cancelling" />
                } @else {
                  <button mat-flat-button type="button" class="yes warn-button" (click)="confirmCancel(appointment)">
                    {{ 'common.actions.yes' | transloco }}
                  </button>
                  <button mat-button type="button" class="no" (click)="keepAppointment($event)">
                    {{ 'common.actions.no' | transloco }}
                  </button>
                }
              } @else {
                <button mat-stroked-button type="button" class="cancel warn-button" (click)="askCancel(appointment, $event)">
                  {{ 'common.actions.cancel' | transloco }}
                </button>
              }
            </div>
          }
        </article>
      </ng-template>
    </app-portal-card-list>
  `,
})
export class PortalAppointments {
  private readonly dialog = inject(MatDialog);
  private readonly injector = inject(Injector);
  private readonly portalAppointmentService = inject(PortalAppointmentService);

  // Bound from the address's query parameters.
  readonly page = input(1, { transform: pageFromQuery });

  readonly list = listPage<Appointment>({ url: APPOINTMENTS_URL, page: this.page });
  readonly appointmentsResource = this.list.resource;

  /** The appointment whose cancellation is being confirmed: one at a time. */
  readonly confirmingCancelId = signal<number | null>(null);
  /** The appointments whose cancellation request runs: marked at the yes, so a second yes sends nothing. */
  protected readonly busy = this.list.busy;
  readonly errorMessage = signal<string | null>(null);

  protected readonly statusLabels = APPOINTMENT_STATUS_LABELS as Readonly<Record<string, string>>;
  protected readonly tones = PORTAL_APPOINTMENT_TONES;
  protected readonly when = appointmentWhen;

  protected tone(status: string): string {
    return statusTone(status, this.tones);
  }

  /** Read when the cards are drawn, against the clock of that moment. */
  protected cancellable(appointment: Appointment): boolean {
    return isCancellable(appointment, new Date());
  }

  protected openBooking(): void {
    openBookingDialog(this.dialog).subscribe((booked) => {
      if (booked === true) {
        this.list.reload();
      }
    });
  }

  /**
   * The question takes the button's place in its row, and the keyboard's
   * place with it: on its No, so that the key that asked, pressed again,
   * cancels nothing.
   */
  protected askCancel(appointment: Appointment, event: Event): void {
    this.errorMessage.set(null);
    this.confirmingCancelId.set(appointment.id);
    this.focusInRowOnceDrawn(event, 'button.no');
  }

  /** No: the row's Cancel button is back, the keyboard's place on it. */
  protected keepAppointment(event: Event): void {
    this.confirmingCancelId.set(null);
    this.focusInRowOnceDrawn(event, 'button.cancel');
  }

  /** The button that replaces the pressed one in its row takes the focus, which would otherwise fall to the page's body. */
  private focusInRowOnceDrawn(event: Event, button: string): void {
    const row = (event.currentTarget as HTMLElement).closest('.cancel-row');
    afterNextRender(() => row?.querySelector<HTMLElement>(button)?.focus(), { injector: this.injector });
  }

  confirmCancel(appointment: Appointment): void {
    this.busy.run(appointment.id, 'cancel', () => this.portalAppointmentService.cancel(appointment.id), {
      next: () => {
        this.confirmingCancelId.set(null);
        this.list.reload();
      },
      error: (failure: unknown) => {
        this.confirmingCancelId.set(null);
        this.errorMessage.set(toApiError(failure, translate('portal.appointments.cancelError')).message);
      },
    });
  }
}
