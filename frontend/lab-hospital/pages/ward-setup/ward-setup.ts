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
  imports: [ListEmptyState, MatButtonModule, MatIconModule, MatTabsModule, MatTooltipModule, MoneyPipe, NgTemplateOutlet, TranslocoPipe],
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

  /** The entry whose archive or restore runs, as "rooms-12". */
  readonly pending = signal<string | null>(null);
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
    const key = `${kind}-${item.id}`;
    const wasActive = item.is_active;
    this.pending.set(key);
    this.error.set(null);
    this.hospitalizationService.setStructureActive(kind, item.id, !wasActive).subscribe({
      next: () => {
        this.clearPending(key);
        this.successNotifier.show(translate(wasActive ? 'hospitalization.setup.archived' : 'hospitalization.setup.restored'));
        this.reload();
      },
      error: (failure: unknown) => {
        this.clearPending(key);
        this.error.set(toApiError(failure, translate('hospitalization.saveError')).message);
      },
    });
  }

  /** A change of one kind shows in the rows of another: type names in rooms, rooms in beds. */
  reload(): void {
    this.roomTypes.reload();
    this.rooms.reload();
    this.beds.reload();
  }

  protected isPending(kind: StructureKind, item: StructureEntry): boolean {
    return this.pending() === `${kind}-${item.id}`;
  }

  private clearPending(key: string): void {
    if (this.pending() === key) {
      this.pending.set(null);
    }
  }
}

function listRequest(kind: StructureKind) {
  return { url: structureUrl(kind), params: { page_size: STRUCTURE_PAGE_SIZE } };
}
