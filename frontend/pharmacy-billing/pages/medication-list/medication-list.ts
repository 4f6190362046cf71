import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { Observable } from 'rxjs';

import { RecordCardData } from '../../../core/display/record-card';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { statusChipClass, statusTone } from '../../../core/labels/status-tone';
import { ListAction } from '../../../core/lists/list-action';
import { ListColumn, ListFrame, ListFrameSettings } from '../../../core/lists/list-frame';
import { localListPage } from '../../../core/lists/list-page-state';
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

/** The stock chip of the status column: its label, colour class and icon. */
function stockChip(medication: Medication): { label: string; class: string; icon: string } {
  const status = stockStatus(medication);
  return {
    label: stockStatusLabel(status),
    class: statusChipClass(statusTone(status, STOCK_CHIP_TONES)),
    icon: stockChipIcon(status),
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
    ListAction,
    ListColumn,
    ListFrame,
    MatIconModule,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './medication-list.html',
  styleUrls: ['../../../core/lists/list-page.scss', './medication-list.scss'],
})
export class MedicationList {
  private readonly medicationScanner = inject(MedicationScanner);
  private readonly medicationService = inject(MedicationService);
  private readonly successNotifier = inject(SuccessNotifier);

  readonly list = localListPage<Medication>({ url: MEDICATIONS_URL });
  readonly medicationsResource = this.list.resource;

  protected readonly actionError = signal<string | null>(null);

  protected readonly unitLabel = unitLabel;
  protected readonly thresholdsLabel = thresholdsLabel;
  protected readonly totalUnitsLine = totalUnitsLine;
  protected readonly stockChip = stockChip;
  protected readonly rowClass = (medication: Medication) => ({ archived: !medication.is_active });

  protected stockLabel(medication: Medication): string {
    return formatStock(medication, medication.current_stock);
  }

  protected readonly cardFor = (medication: Medication): RecordCardData => ({
    title: medication.name,
    subtitle: unitLabel(medication),
    icon: 'medication',
    status: medicationBadge(medication),
    muted: !medication.is_active,
    fields: [
      { label: translate('pharmacy.currentStock'), value: this.stockLabel(medication) },
      { label: translate('pharmacy.thresholds'), value: thresholdsLabel(medication) },
    ],
  });

  protected readonly frame: ListFrameSettings<Medication> = {
    title: 'pharmacy.title',
    emptyIcon: 'medication',
    emptyMessage: 'pharmacy.empty',
    cardFor: this.cardFor,
    rowClass: this.rowClass,
    rowActions: [
      {
        name: 'receive',
        icon: 'inventory_2',
        label: 'pharmacy.receiveBatch',
        run: (medication) => this.receive(medication),
        disabled: (medication) => !medication.is_active,
      },
      {
        name: 'split',
        icon: 'call_split',
        label: 'pharmacy.split.action',
        run: (medication) => this.split(medication),
        shows: (medication) => medication.is_active && !isPackaged(medication),
      },
      {
        name: 'edit',
        icon: 'edit',
        label: 'common.actions.edit',
        run: (medication) => this.openForm(medication),
        disabled: (medication) => !medication.is_active,
      },
      { archived: (medication) => !medication.is_active, run: (medication) => this.toggleArchive(medication) },
    ],
  };

  protected openForm(medication?: Medication): void {
    this.list.openDialog<MedicationFormData, boolean>(MedicationForm, {
      ...PHARMACY_DIALOG_SIZE,
      data: medication ? { id: String(medication.id) } : null,
    });
  }

  protected receive(medication: Medication, scan?: MedicationScan): void {
    this.list.openDialog<StockBatchFormData, boolean>(StockBatchForm, { ...PHARMACY_DIALOG_SIZE, data: { medication, scan } }, () =>
      this.successNotifier.show(translate('pharmacy.batchReceived')),
    );
  }

  protected split(medication: Medication): void {
    this.list.openDialog<Medication, SplitAnswer>(
      SplitPacksDialog,
      { ...PHARMACY_DIALOG_SIZE, data: medication },
      () => this.successNotifier.show(translate('pharmacy.split.done')),
      (answer) => !!answer,
    );
  }

  /** No question asked: an archived medication can be restored at any time. */
  protected toggleArchive(medication: Medication): void {
    const archiving = medication.is_active;
    const send = (): Observable<unknown> => {
      this.actionError.set(null);
      return archiving ? this.medicationService.archive(medication.id) : this.medicationService.restore(medication.id);
    };
    this.list.busy.run(medication.id, 'toggleArchive', send, {
      next: () => {
        this.successNotifier.show(translate(archiving ? 'pharmacy.archived' : 'pharmacy.restored'));
        this.list.reload();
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
        this.medicationScanner.reportUnknown(step.scan, () => this.list.reload());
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
