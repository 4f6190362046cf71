import { MatDialogRef } from '@angular/material/dialog';

/**
 * Escape and a click beside the dialog close it as its close button does,
 * so that a record saved before the user left still reloads the list.
 * Call it while the dialog is built.
 */
export function closeAsButton(dialogRef: MatDialogRef<unknown, unknown>, close: () => void): void {
  dialogRef.disableClose = true;
  dialogRef.keydownEvents().subscribe((event) => {
    if (event.key === 'Escape') {
      close();
    }
  });
  dialogRef.backdropClick().subscribe(() => close());
}
