import { ChangeDetectionStrategy, Component, DestroyRef, computed, effect, inject, signal, untracked } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MatButtonToggleModule } from '@angular/material/button-toggle';
import { MatCardModule } from '@angular/material/card';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { MatSelectModule } from '@angular/material/select';
import { MatSlideToggleModule } from '@angular/material/slide-toggle';
import { RouterLink } from '@angular/router';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { finalize } from 'rxjs';

import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { apiResource } from '../../../core/lists/api-resource';
import { BusyActions, BusyButton } from '../../../core/lists/busy-actions';
import { CURRENCY_CODES, currencySymbol } from '../../../core/money/currencies';
import { CountrySelect } from '../../../core/phone/country-select';
import { dialCode, isCountry, isValidPhone } from '../../../core/phone/phone';
import { AuthService } from '../../../core/session/auth.service';
import { AccentPreference, ThemePreference, ThemeService } from '../../../core/theme/theme.service';
import { UserGuideService } from '../../../records/user-guide.service';
import {
  Clinic,
  ClinicSettings,
  LOCALE_LABELS,
  LOGO_FIELDS,
  LOGO_LABEL_KEYS,
  LogoField,
  clinicSettings,
  clinicUrl,
  defaultClinicSettings,
  nightlyRateProblem,
  settingsFormData,
  settingsParts,
  settingsProblem,
  vatPercentProblem,
} from '../../../records/clinic';
import { ClinicService } from '../../../records/clinic.service';

/** The guide's download, the page's one action besides saving. */
const USER_GUIDE = 'userGuide';

const ACCENTS: readonly { value: AccentPreference; key: string; swatch: string }[] = [
  { value: 'ocean', key: 'settings.accentOcean', swatch: '#0f3d5e' },
  { value: 'teal', key: 'settings.accentTeal', swatch: '#123c46' },
  { value: 'sky', key: 'settings.accentSky', swatch: '#1677a8' },
];

const THEMES: readonly { value: ThemePreference; key: string; icon: string }[] = [
  { value: 'light', key: 'settings.themeLight', icon: 'light_mode' },
  { value: 'dark', key: 'settings.themeDark', icon: 'dark_mode' },
  { value: 'system', key: 'settings.themeSystem', icon: 'brightness_auto' },
];

/** The clinic's own data, and the device's theme and accent. */
@Component({
  selector: 'app-settings',
  imports: [
    BusyButton,
    CountrySelect,
    MatButtonModule,
    MatButtonToggleModule,
    MatCardModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatProgressSpinnerModule,
    MatSelectModule,
    MatSlideToggleModule,
    RouterLink,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './settings.html',
  styleUrl: './settings.scss',
})
export class Settings {
  private readonly auth = inject(AuthService);
  private readonly clinicService = inject(ClinicService);
  private readonly successNotifier = inject(SuccessNotifier);
  private readonly userGuide = inject(UserGuideService);
  private readonly busy = new BusyActions();
  protected readonly downloadingGuide = computed(() => this.busy.isBusy(USER_GUIDE));
  private readonly language = inject(LanguageService).current();
  protected readonly theme = inject(ThemeService);

  private readonly clinicId = computed(() => this.auth.user()?.clinic ?? null);
  readonly clinicResource = apiResource<Clinic | null>(
    () => {
      const id = this.clinicId();
      return id === null || id === undefined ? null : clinicUrl(id);
    },
    { defaultValue: null },
  );

  protected readonly settings = signal<ClinicSettings>(defaultClinicSettings());
  protected readonly saving = signal(false);
  protected readonly errorMessage = signal<string | null>(null);
  protected readonly pendingFiles = signal<Partial<Record<LogoField, File>>>({});
  protected readonly previewUrls = signal<Partial<Record<LogoField, string>>>({});

  protected readonly logoFields = LOGO_FIELDS;
  protected readonly logoLabelKeys = LOGO_LABEL_KEYS;
  protected readonly locales = Object.entries(LOCALE_LABELS);
  protected readonly currencies = CURRENCY_CODES;
  protected readonly currencySymbol = currencySymbol;
  protected readonly themes = THEMES;
  protected readonly accents = ACCENTS;

  protected readonly dialCode = computed(() => {
    const country = this.settings().country;
    return isCountry(country) ? dialCode(country) : '';
  });
  protected readonly phoneInvalid = computed(() => !isValidPhone(this.settings().phone, this.settings().country));
  protected readonly rateProblem = computed(() => nightlyRateProblem(this.settings().nightlyRate, this.language));
  protected readonly vatProblem = computed(() => (this.settings().vatEnabled ? vatPercentProblem(this.settings().vatPercent, this.language) : null));
  protected readonly symbol = computed(() => currencySymbol(this.settings().currency));

  constructor() {
    // Each arrival of the record, the first and after every save, replaces what was typed.
    effect(() => {
      const clinic = this.clinicResource.value();
      if (clinic) {
        untracked(() => this.settings.set(clinicSettings(clinic, this.language)));
      }
    });
    // A preview holds its file in memory until released.
    inject(DestroyRef).onDestroy(() => {
      for (const url of Object.values(this.previewUrls())) {
        URL.revokeObjectURL(url);
      }
    });
  }

  protected set<K extends keyof ClinicSettings>(key: K, value: ClinicSettings[K]): void {
    this.settings.update((settings) => ({ ...settings, [key]: value }));
  }

  protected previewOf(field: LogoField): string | null {
    return this.previewUrls()[field] ?? this.clinicResource.value()?.[field] ?? null;
  }

  /** Nothing is sent before Save; choosing again for the same logo replaces the earlier file. */
  protected onLogoChosen(field: LogoField, chooser: HTMLInputElement): void {
    const file = chooser.files?.[0];
    chooser.value = '';
    if (!file) {
      return;
    }
    const earlier = this.previewUrls()[field];
    if (earlier) {
      URL.revokeObjectURL(earlier);
    }
    this.pendingFiles.update((files) => ({ ...files, [field]: file }));
    this.previewUrls.update((urls) => ({ ...urls, [field]: URL.createObjectURL(file) }));
  }

  /** From the press until the guide is saved, so that a double press opens one save dialog. */
  protected downloadGuide(): void {
    this.busy.run(USER_GUIDE, USER_GUIDE, () => this.userGuide.download());
  }

  protected save(): void {
    const id = this.clinicId();
    const clinic = this.clinicResource.value();
    if (id === null || id === undefined || clinic === null || this.saving()) {
      return;
    }
    const settings = this.settings();
    const problem = settingsProblem(settings, clinic, this.language);
    if (problem !== null) {
      this.errorMessage.set(translate(problem));
      return;
    }
    this.saving.set(true);
    this.errorMessage.set(null);
    const body = settingsFormData(settingsParts(settings, clinic, this.language, this.pendingFiles()));
    this.clinicService
      .updateSettings(id, body)
      .pipe(finalize(() => this.saving.set(false)))
      .subscribe({
        next: () => {
          this.pendingFiles.set({});
          this.successNotifier.show(translate('settings.saved'));
          this.clinicResource.reload();
          // Money displays and invoices follow the new currency and VAT rate.
          this.auth.refreshUser();
        },
        error: (failure: unknown) => this.errorMessage.set(toApiError(failure, translate('settings.saveError')).message),
      });
  }
}
