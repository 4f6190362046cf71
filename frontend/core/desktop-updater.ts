import { Injectable } from '@angular/core';

@Injectable({ providedIn: 'root' })
export class DesktopUpdater {
  // Intentionally empty until the host's updater commands are wired in.
  checkOnStartup(): void {}
}
