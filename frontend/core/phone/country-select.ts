import { ChangeDetectionStrategy, Component, computed, inject, input, model } from '@angular/core';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe } from '@jsverse/transloco';

import { LanguageService } from '../language/language.service';
import { countryOptions } from './country-options';

/** `<app-country-select [(value)]="country" />`: every country, named in the interface language. */
@Component({
  selector: 'app-country-select',
  imports: [MatFormFieldModule, MatSelectModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  // The form field is laid out by the page's own field rows, as if written there.
  styles: `
    :host {
      display: contents;
    }
  `,
  template: `
    <mat-form-field appearance="outline" [class]="fieldClass()">
      <mat-label>{{ 'common.fields.country' | transloco }}</mat-label>
      <mat-select [value]="value()" (valueChange)="value.set($event)" panelClass="country-select-panel">
        @for (option of options(); track option.code) {
          <mat-option [value]="option.code">{{ option.name }} ({{ option.dialCode }})</mat-option>
        }
      </mat-select>
    </mat-form-field>
  `,
})
export class CountrySelect {
  readonly value = model.required<string>();
  readonly fieldClass = input('');

  private readonly language = inject(LanguageService).current;
  protected readonly options = computed(() => countryOptions(this.language()));
}
