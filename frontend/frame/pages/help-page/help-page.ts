import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe } from '@jsverse/transloco';

import { LanguageService } from '../../../core/language/language.service';
import { AuthService } from '../../../core/session/auth.service';
import type { HelpTexts } from '../../../i18n/help-text';
import { helpAudioUrl, helpCapsulesForRoles, withTexts } from '../../help/help-catalogue';
import { HelpPlayer } from '../../help/help-player';
import { searchHelp } from '../../help/help-search';
import { HelpLibrary } from '../../help/help-library';

/** Every capsule open to the user's roles, with a search, and the player beside the list. */
@Component({
  selector: 'app-help-page',
  imports: [MatFormFieldModule, MatIconModule, MatInputModule, MatProgressSpinnerModule, TranslocoPipe, HelpPlayer],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './help-page.html',
  styleUrl: './help-page.scss',
})
export class HelpPage {
  private readonly help = inject(HelpLibrary);
  private readonly language = inject(LanguageService).current;
  private readonly roles = inject(AuthService).roles;

  readonly texts = signal<HelpTexts | null>(null);
  readonly query = signal('');
  readonly selectedId = signal<string | null>(null);
  readonly capsules = computed(() => {
    const texts = this.texts();
    return texts ? searchHelp(withTexts(helpCapsulesForRoles(this.roles()), texts), this.query()) : [];
  });
  /** The chosen capsule while the search keeps it, else the first one left. */
  readonly selected = computed(() => {
    const capsules = this.capsules();
    return capsules.find((capsule) => capsule.id === this.selectedId()) ?? capsules.at(0) ?? null;
  });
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
}
