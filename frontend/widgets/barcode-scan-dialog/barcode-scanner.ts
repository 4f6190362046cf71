import { Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';
import { firstValueFrom } from 'rxjs';

import { BarcodeScanDialog } from './barcode-scan-dialog';

/** Opens the scan dialog and hands back the code it read. */
@Injectable({ providedIn: 'root' })
export class BarcodeScanner {
  private readonly dialog = inject(MatDialog);

  /**
   * Resolves to the code's text, or to nothing when the dialog was closed
   * without one. The dialog places the focus itself, on the typed-code field,
   * and not on a handset. `width` is the pharmacy's unless a page asks another.
   */
  scan(width = '520px'): Promise<string | undefined> {
    const ref = this.dialog.open<BarcodeScanDialog, undefined, string>(BarcodeScanDialog, {
      width,
      maxWidth: '95vw',
      autoFocus: false,
    });
    return firstValueFrom(ref.afterClosed());
  }
}
