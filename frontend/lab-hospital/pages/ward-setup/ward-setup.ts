import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatTabsModule } from '@angular/material/tabs';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { emptyPage } from '../../../core/lists/paged-list';
import { clinicCurrency } from '../../../core/money/currencies';
import { MoneyPipe } from '../../../core/money/money.pipe';
import { AuthService } from '../../../core/session/auth.service';
import { StructureForm, StructureFormData } from '../../components/structure-form/structure-form';
import { BED_STATUS_LABELS, Bed, Room, RoomType, StructureEntry, StructureKind, bedLocation, dotted } from '../../data/hospitalization';
import { HospitalizationService, STRUCTURE_PAGE_SIZE, structureUrl } from '../../data/hospitalization.service';

/** The clinic's wards: room types with their rates, rooms by department, beds by room. */
@Component({
  selector: 'app-ward-setup',
  imports: [BusyButton, ListEmptyState, MatButtonModule, MatIconModule, MatTabsModule, MatTooltipModule, MoneyPipe, NgTemplateOutlet, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './ward-setup.html',
  styleUrls: ['../../../core/lists/list-page.scss', './ward-setup.scss'],
})
export class WardSetup {
  private readonly dialog = inject(MatDialog);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly currency = clinicCurrency(inject(AuthService).user());
  protected readonly bedStatusLabels = BED_STATUS_LABELS as Readonly<Partial<Record<string, string>>>;

  // The first entries of each kind, archived ones included; the page has no paginator.
  readonly roomTypes = apiResource(() => listRequest('room-types'), { defaultValue: emptyPage<RoomType>() });
  readonly rooms = apiResource(() => listRequest('rooms'), { defaultValue: emptyPage<Room>() });
  readonly beds = apiResource(() => listRequest('beds'), { defaultValue: emptyPage<Bed>() });

  /** The entries whose archive or restore runs, as "rooms-12". */
  protected readonly busy = new BusyActions();
  readonly error = signal<string | null>(null);

  protected readonly bedLocation = bedLocation;
  protected readonly dotted = dotted;

  open(kind: StructureKind, item?: StructureEntry): void {
    this.dialog
      .open<StructureForm, StructureFormData, boolean>(StructureForm, { data: { kind, item }, width: '520px', maxWidth: '95vw' })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.successNotifier.show(translate('hospitalization.setup.saved'));
          this.reload();
        }
      });
  }

  toggle(kind: StructureKind, item: StructureEntry): void {
    const wasActive = item.is_active;
    const send = () => {
      this.error.set(null);
      return this.hospitalizationService.setStructureActive(kind, item.id, !wasActive);
    };
    this.busy.run(entryKey(kind, item), 'toggle', send, {
      next: () => {
        this.successNotifier.show(translate(wasActive ? 'hospitalization.setup.archived' : 'hospitalization.setup.restored'));
        this.reload();
      },
      error: (failure: unknown) => this.error.set(toApiError(failure, translate('hospitalization.saveError')).message),
    });
  }

  /** A change of one kind shows in the rows of another: type names in rooms, rooms in beds. */
  reload(): void {
    this.roomTypes.reload();
    this.rooms.reload();
    this.beds.reload();
  }

  protected isPending(kind: StructureKind, item: StructureEntry): boolean {
    return this.busy.isBusy(entryKey(kind, item));
  }
}

/** The three kinds share one page: an entry is named by its kind and its id. */
function entryKey(kind: StructureKind, item: StructureEntry): string {
  return `${kind}-${item.id}`;
}

function listRequest(kind: StructureKind) {
  return { url: structureUrl(kind), params: { page_size: STRUCTURE_PAGE_SIZE } };
}
