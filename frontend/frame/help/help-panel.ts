import { ChangeDetectionStrategy, Component, ViewEncapsulation, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { Router, RouterLink } from '@angular/router';
import { TranslocoPipe } from '@jsverse/transloco';

import { LanguageService } from '../../core/language/language.service';
import { AuthService } from '../../core/session/auth.service';
import type { HelpTexts } from '../../i18n/help-text';
import { helpAudioUrl, helpCapsulesForScreen, withTexts } from './help-catalogue';
import { HelpPlayer } from './help-player';
import { HelpLibrary } from './help-library';

/** The capsules of the current screen, in a side sheet (a bottom sheet on a handset). */
@Component({
  selector: 'app-help-panel',
  imports: [MatButtonModule, MatDialogModule, MatIconModule, MatProgressSpinnerModule, RouterLink, TranslocoPipe, HelpPlayer],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The sheet's corners belong to the dialog's surface, outside this view.
  encapsulation: ViewEncapsulation.None,
  templateUrl: './help-panel.html',
  styleUrl: './help-panel.scss',
})
export class HelpPanel {
  private readonly help = inject(HelpLibrary);
  private readonly language = inject(LanguageService).current;
  private readonly roles = inject(AuthService).roles;
  private readonly dialogRef = inject(MatDialogRef<HelpPanel>);
  /** Read once: the panel shows the help of the screen it was opened on. */
  private readonly url = inject(Router).url;

  readonly texts = signal<HelpTexts | null>(null);
  readonly capsules = computed(() => {
    const texts = this.texts();
    return texts ? withTexts(helpCapsulesForScreen(this.url, this.roles()), texts) : [];
  });
  readonly selectedId = signal<string | null>(null);
  readonly selected = computed(() => this.capsules().find((capsule) => capsule.id === this.selectedId()) ?? null);
  protected readonly src = computed(() => {
    const capsule = this.selected();
    return capsule ? helpAudioUrl(this.language(), capsule.id, capsule.audioVersion) : null;
  });
  protected readonly listened = this.help.listened;

  constructor() {
    void this.help.texts(this.language()).then((texts) => this.texts.set(texts));
  }

  protected markListened(id: string): void {
    this.help.markListened(id);
  }

  protected close(): void {
    this.dialogRef.close();
  }
}
