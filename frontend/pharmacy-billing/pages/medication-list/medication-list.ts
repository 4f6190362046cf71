import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialog } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatPaginatorModule, PageEvent } from '@angular/material/paginator';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatTableModule } from '@angular/material/table';
import { MatTooltipModule } from '@angular/material/tooltip';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { Observable } from 'rxjs';

import { isHandset } from '../../../core/display/handset';
import { RecordCard, RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { statusChipClass, statusTone } from '../../../core/labels/status-tone';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { ListEmptyState } from '../../../core/lists/list-empty-state';
import { listParams } from '../../../core/lists/list-navigation';
import { PAGE_SIZE, emptyPage } from '../../../core/lists/paged-list';
import { MedicationForm } from '../../components/medication-form/medication-form';
import { MedicationScanner, PHARMACY_DIALOG_SIZE } from '../../components/medication-scanner/medication-scanner';
import { SplitAnswer, SplitPacksDialog } from '../../components/split-packs-dialog/split-packs-dialog';
import { StockBatchForm, StockBatchFormData } from '../../components/stock-batch-form/stock-batch-form';
import {
  Medication,
  MedicationFormData,
  MedicationScan,
  STOCK_CHIP_TONES,
  formatStock,
  isPackaged,
  listScanStep,
  medicationBadge,
  stockChipIcon,
  stockStatus,
  stockStatusLabel,
  thresholdsLabel,
  totalUnitsLine,
  unitLabel,
} from '../../../records/medication';
import { MEDICATIONS_URL, MedicationService } from '../../data/medication.service';

/** One row as the table and the cards show it. */
interface MedicationRow {
  medication: Medication;
  unitLabel: string;
  stockLabel: string;
  /** "soit 45 × comprimé" under the stock, from one whole pack up. */
  totalUnits: string | null;
  thresholds: string;
  statusLabel: string;
  chipClass: string;
  chipIcon: string;
}

function rowOf(medication: Medication): MedicationRow {
  const status = stockStatus(medication);
  return {
    medication,
    unitLabel: unitLabel(medication),
    stockLabel: formatStock(medication, medication.current_stock),
    totalUnits: totalUnitsLine(medication),
    thresholds: thresholdsLabel(medication),
    statusLabel: stockStatusLabel(status),
    chipClass: statusChipClass(statusTone(status, STOCK_CHIP_TONES)),
    chipIcon: stockChipIcon(status),
  };
}

/**
 * The pharmacy's catalogue and stock: receiving batches (typed or scanned),
 * creating and editing medications, archiving and restoring them, and the
 * one-time split of a medication counted per box. The page number is the
 * page's own: there is no search or filter to share through the address.
 */
@Component({
  selector: 'app-medication-list',
  imports: [
    BusyButton,
    ListEmptyState,
    MatButtonModule,
    MatIconModule,
    MatPaginatorModule,
    MatProgressSpinnerModule,
    MatTableModule,
    MatTooltipModule,
    NgTemplateOutlet,
    RecordCard,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './medication-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './medication-list.scss'],
})
export class MedicationList {
  private readonly dialog = inject(MatDialog);
  private readonly medicationScanner = inject(MedicationScanner);
  private readonly medicationService = inject(MedicationService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly page = signal(1);
  protected readonly pageSize = PAGE_SIZE;
  readonly medicationsResource = apiResource(() => ({ url: MEDICATIONS_URL, params: listParams(this.page()) }), {
    defaultValue: emptyPage<Medication>(),
  });
  protected readonly rows = computed(() => this.medicationsResource.value().results.map(rowOf));
  protected readonly totalCount = computed(() => this.medicationsResource.value().count);
  protected readonly isHandset = isHandset();

  /** The medications whose archive or restore is under way. */
  protected readonly busy = new BusyActions();
  protected readonly actionError = signal<string | null>(null);

  protected readonly displayedColumns = ['name', 'unit', 'stock', 'thresholds', 'status', 'actions'];
  protected readonly isPackaged = isPackaged;

  protected cardFor(row: MedicationRow): RecordCardData {
    const medication = row.medication;
    return {
      title: medication.name,
      subtitle: row.unitLabel,
      icon: 'medication',
      status: medicationBadge(medication),
      muted: !medication.is_active,
      fields: [
        { label: translate('pharmacy.currentStock'), value: row.stockLabel },
        { label: translate('pharmacy.thresholds'), value: row.thresholds },
      ],
    };
  }

  protected onPageChange(event: Pick<PageEvent, 'pageIndex'>): void {
    this.page.set(event.pageIndex + 1);
  }

  protected openForm(medication?: Medication): void {
    this.dialog
      .open<MedicationForm, MedicationFormData, boolean>(MedicationForm, {
        ...PHARMACY_DIALOG_SIZE,
        data: medication ? { id: String(medication.id) } : null,
      })
      .afterClosed()
      .subscribe((saved) => {
        if (saved === true) {
          this.medicationsResource.reload();
        }
      });
  }

  protected receive(medication: Medication, scan?: MedicationScan): void {
    this.dialog
      .open<StockBatchForm, StockBatchFormData, boolean>(StockBatchForm, { ...PHARMACY_DIALOG_SIZE, data: { medication, scan } })
      .afterClosed()
      .subscribe((received) => {
        if (received === true) {
          this.successNotifier.show(translate('pharmacy.batchReceived'));
          this.medicationsResource.reload();
        }
      });
  }

  protected split(medication: Medication): void {
    this.dialog
      .open<SplitPacksDialog, Medication, SplitAnswer>(SplitPacksDialog, { ...PHARMACY_DIALOG_SIZE, data: medication })
      .afterClosed()
      .subscribe((answer) => {
        if (answer) {
          this.successNotifier.show(translate('pharmacy.split.done'));
          this.medicationsResource.reload();
        }
      });
  }

  /** No question asked: an archived medication can be restored at any time. */
  protected toggleArchive(medication: Medication): void {
    const archiving = medication.is_active;
    const send = (): Observable<unknown> => {
      this.actionError.set(null);
      return archiving ? this.medicationService.archive(medication.id) : this.medicationService.restore(medication.id);
    };
    this.busy.run(medication.id, 'toggleArchive', send, {
      next: () => {
        this.successNotifier.show(translate(archiving ? 'pharmacy.archived' : 'pharmacy.restored'));
        this.medicationsResource.reload();
      },
      error: (failure: unknown) => this.actionError.set(toApiError(failure, translate('pharmacy.updateError')).message),
    });
  }

  /**
   * "Find by scan" opens the medication the box belongs to; "Receive by
   * scan" opens its batch receipt with what the code carries, or the
   * medication itself when it is archived.
   */
  protected async scanMedication(receive: boolean): Promise<void> {
    this.actionError.set(null);
    const step = listScanStep(await this.medicationScanner.scan(), receive);
    switch (step.kind) {
      case 'error':
        this.actionError.set(step.message);
        break;
      case 'unknown':
        this.medicationScanner.reportUnknown(step.scan, () => this.medicationsResource.reload());
        break;
      case 'receive':
        this.receive(step.medication, step.scan);
        break;
      case 'edit':
        this.openForm(step.medication);
        break;
    }
  }
}
