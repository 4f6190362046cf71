import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { TranslocoPipe } from '@jsverse/transloco';

import { SessionMenu } from '../../core/dialogs/overlay-sweep';
import { LANG_LABELS, Lang, LanguageService, SUPPORTED_LANGS } from '../../core/language/language.service';
import { AuthService } from '../../core/session/auth.service';

/**
 * The language menu of the public pages and both frames. Signed in, the
 * choice is saved to the account too, which the next sign-in applies; the
 * screen switches whether or not that save went through.
 */
@Component({
  selector: 'app-language-switcher',
  imports: [MatButtonModule, MatIconModule, MatMenuModule, SessionMenu, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .trigger {
      color: inherit;
      --mat-button-text-label-text-color: currentColor;
      --mat-button-text-state-layer-color: currentColor;
      font-weight: var(--font-weight-semibold);
      letter-spacing: 0.04em;
    }
  `,
  template: `
    <button
      mat-button
      type="button"
      class="trigger"
      [matMenuTriggerFor]="menu"
      [disabled]="saving()"
      [attr.aria-label]="'language.choose' | transloco"
    >
      <mat-icon>language</mat-icon>
      {{ current().toUpperCase() }}
    </button>
    <mat-menu #menu="matMenu" xPosition="before">
      @for (lang of languages; track lang) {
        <button mat-menu-item type="button" [attr.lang]="lang" (click)="choose(lang)">
          <mat-icon>{{ lang === current() ? 'check' : '' }}</mat-icon>
          <span>{{ labels[lang] }}</span>
        </button>
      }
    </mat-menu>
  `,
})
export class LanguageSwitcher {
  private readonly language = inject(LanguageService);
  private readonly auth = inject(AuthService);

  protected readonly current = this.language.current;
  protected readonly languages = SUPPORTED_LANGS;
  protected readonly labels = LANG_LABELS;
  /** While the account's language is being saved; the client must not reload before that call ends. */
  protected readonly saving = signal(false);

  choose(lang: Lang): void {
    if (!this.auth.isAuthenticated() || this.auth.user()?.language === lang) {
      this.language.setLanguage(lang);
      return;
    }
    this.saving.set(true);
    // The reload waits for the call to end, or it would cut the call short.
    const switchLanguage = () => {
      this.saving.set(false);
      this.language.setLanguage(lang);
    };
    // A failed save is not shown: the screen is in the chosen language, and
    // the account keeps its old one until a later change goes through.
    this.auth.updateLanguage(lang).subscribe({ next: switchLanguage, error: switchLanguage });
  }
}
