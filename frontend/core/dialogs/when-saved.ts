import { MatDialogRef } from '@angular/material/dialog';

/**
 * Runs `saved` once the dialog closes with a saved result: true by default,
 * else what `isSaved` accepts. Closing it any other way (Cancel, Escape, a
 * click outside) changes nothing.
 */
export function whenSaved<R>(
  ref: Pick<MatDialogRef<unknown, R>, 'afterClosed'>,
  saved: (result: R) => void,
  isSaved: (result: R | undefined) => boolean = (result) => result === true,
): void {
  ref.afterClosed().subscribe((result) => {
    if (isSaved(result)) {
      saved(result as R);
    }
  });
}
