import { ComponentType } from '@angular/cdk/portal';
import { Injectable, InjectionToken, computed, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { AuthService } from '../../../core/session/auth.service';
import { MedicationFormData, MedicationScan, MedicationScanResult } from '../../../records/medication';
import { MedicationService } from '../../data/medication.service';
import { BarcodeScanner } from '../../../widgets/barcode-scan-dialog/barcode-scanner';

/** How long the notice about a code that matches no medication stays. */
export const UNKNOWN_CODE_NOTICE_MS = 8000;

/** The roles that may create a medication from a code the catalogue lacks. */
export const MEDICATION_CREATE_ROLES = ['pharmacist', 'clinic_admin'];

/** The size of the pharmacy's dialogs: the medication, a batch receipt, the split. */
export const PHARMACY_DIALOG_SIZE = { width: '640px', maxWidth: '95vw' } as const;

/**
 * Loads the medication dialog of the pharmacy pages, which opens on a new
 * medication with the scanned code as its barcode. Loaded on first use, so
 * that the invoice form, which scans too, does not carry the dialog.
 */
export const MEDICATION_FORM_LOADER = new InjectionToken<() => Promise<ComponentType<unknown>>>('medication form loader', {
  providedIn: 'root',
  factory: () => () => import('../medication-form/medication-form').then((m) => m.MedicationForm),
});

/**
 * Scans a medication box and asks the server what the code means, for the
 * pharmacy pages and the invoice form.
 */
@Injectable({ providedIn: 'root' })
export class MedicationScanner {
  private readonly auth = inject(AuthService);
  private readonly barcodeScanner = inject(BarcodeScanner);
  private readonly dialog = inject(MatDialog);
  private readonly loadMedicationForm = inject(MEDICATION_FORM_LOADER);
  private readonly medicationService = inject(MedicationService);
  private readonly notifier = inject(SuccessNotifier);

  readonly canCreate = computed(() => this.auth.hasRole(...MEDICATION_CREATE_ROLES));

  /** Nothing when no code was read; else what the server read in it, or why it could not. */
  async scan(): Promise<MedicationScanResult | undefined> {
    const code = await this.barcodeScanner.scan();
    if (!code) {
      return undefined;
    }
    try {
      return { scan: await firstValueFrom(this.medicationService.scan(code)) };
    } catch (failure) {
      return { error: toApiError(failure, translate('pharmacy.scan.error')).message };
    }
  }

  /**
   * The notice for a code that matches no medication, with, for those who may,
   * the action that creates one with that code; `onCreated` runs once it is.
   */
  reportUnknown(scan: MedicationScan, onCreated: () => void): void {
    this.notifier.notify(translate('pharmacy.scan.unknown', { code: scan.gtin }), {
      duration: UNKNOWN_CODE_NOTICE_MS,
      success: false,
      action: this.canCreate() ? translate('pharmacy.scan.create') : undefined,
      onAction: () => {
        void this.openCreate(scan.gtin).then((created) => {
          if (created) {
            onCreated();
          }
        });
      },
    });
  }

  /** The medication dialog for a new medication with this barcode; true once it saved one. */
  async openCreate(code: string): Promise<boolean> {
    let form: ComponentType<unknown>;
    try {
      form = await this.loadMedicationForm();
    } catch (error) {
      console.error(error);
      return false;
    }
    const ref = this.dialog.open<unknown, MedicationFormData, boolean>(form, { ...PHARMACY_DIALOG_SIZE, data: { barcode: code } });
    return (await firstValueFrom(ref.afterClosed())) === true;
  }
}
