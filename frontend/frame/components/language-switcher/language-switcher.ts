import { ChangeDetectionStrategy, Component, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatIconModule } from '@angular/material/icon';
import { MatMenuModule } from '@angular/material/menu';
import { MatSnackBar } from '@angular/material/snack-bar';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { toApiError } from '../../../core/http/api-error';
import { LANG_LABELS, Lang, LanguageService, SUPPORTED_LANGS } from '../../../core/language/language.service';
import { AuthService } from '../../../core/session/auth.service';

/** Long enough to read a sentence and a status text. */
export const LANGUAGE_ERROR_NOTICE_MS = 6000;

/**
 * The language menu of the public pages and both frames. Signed in, the
 * choice is the account's too: the next sign-in applies the account's
 * language, so the screen only switches once the account holds the new one.
 */
@Component({
  selector: 'app-language-switcher',
  imports: [MatButtonModule, MatIconModule, MatMenuModule, TranslocoPipe],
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
  private readonly snackBar = inject(MatSnackBar);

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
    this.auth.updateLanguage(lang).subscribe({
      next: () => {
        // Choosing the language already on screen saves it without a reload.
        this.saving.set(false);
        this.language.setLanguage(lang);
      },
      // Switching the screen anyway would leave the account on the old
      // language, and the next sign-in would silently switch back.
      error: (failure: unknown) => {
        this.saving.set(false);
        const message = toApiError(failure, translate('language.saveError')).message;
        this.snackBar.open(message, undefined, { duration: LANGUAGE_ERROR_NOTICE_MS });
      },
    });
  }
}
