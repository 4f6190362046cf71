import { DOCUMENT, Injectable, inject } from '@angular/core';
import { MatDialog } from '@angular/material/dialog';

import { QUESTION_SETTLE_MS } from './confirmation';

/** On a dialog's overlay pane while a click on its backdrop closes nothing. */
const SETTLING_CLASS = 'app-dialog-settling';

/**
 * A click on the backdrop of a dialog opened less than half a second ago
 * closes nothing: it is the second click of the double click that opened
 * it (a stay's discharge, a list's New), landing where the button was, and
 * the form went as soon as it came. The same time as a question's, the
 * longest a double click lasts. Escape and the dialog's own buttons close
 * it at once as before, and so does the backdrop afterwards.
 *
 * Every dialog the kit opens passes here, whoever opens it; the click is
 * stopped on its way down to the backdrop, before the kit or a dialog of
 * ours that closes on it hears of it. Created when the client starts.
 */
@Injectable({ providedIn: 'root' })
export class BackdropSettling {
  constructor() {
    inject(MatDialog).afterOpened.subscribe((ref) => {
      ref.addPanelClass(SETTLING_CLASS);
      const settled = setTimeout(() => ref.removePanelClass(SETTLING_CLASS), QUESTION_SETTLE_MS);
      ref.afterClosed().subscribe(() => clearTimeout(settled));
    });
    inject(DOCUMENT).addEventListener(
      'click',
      (event) => {
        if (event.target instanceof Element && settlingBehind(event.target)) {
          event.stopPropagation();
        }
      },
      { capture: true },
    );
  }
}

/**
 * Whether `target` is the backdrop of a dialog still settling. The backdrop
 * comes right before what it guards: the overlay's pane (an overlay shown
 * as a popover holds both), or the box that holds the pane.
 */
function settlingBehind(target: Element): boolean {
  if (!target.classList.contains('cdk-overlay-backdrop')) {
    return false;
  }
  const next = target.nextElementSibling;
  const pane = next?.classList.contains('cdk-overlay-pane') ? next : next?.querySelector(':scope > .cdk-overlay-pane');
  return pane?.classList.contains(SETTLING_CLASS) ?? false;
}
