import { Component, inject } from '@angular/core';
import { RouterOutlet } from '@angular/router';

import { DesktopUpdater } from '../core/desktop-updater';
import { BackdropSettling } from '../core/dialogs/backdrop-settling';
import { KeyPresses } from '../core/dialogs/key-presses';
import { OverlaySweep } from '../core/dialogs/overlay-sweep';
import { ThemeService } from '../core/theme/theme.service';

// Gives the first screen time to settle before the update check talks to the host.
const UPDATE_CHECK_DELAY_MS = 3000;

@Component({
  selector: 'app-root',
  imports: [RouterOutlet],
  template: '<router-outlet />',
})
export class AppRoot {
  constructor() {
    const theme = inject(ThemeService);
    const updater = inject(DesktopUpdater);
    theme.init();
    // From the first screen on: a guard may end the session before any page is drawn.
    inject(OverlaySweep);
    // From the first screen on: a question must know whether the key that opened it is still down.
    inject(KeyPresses);
    // Before the first dialog: the second click of the double click that opens one must not close it.
    inject(BackdropSettling);
    setTimeout(() => updater.checkOnStartup(), UPDATE_CHECK_DELAY_MS);
  }
}
