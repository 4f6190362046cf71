import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { FieldTree, FormField, form, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { FieldErrorState } from '../../../core/forms/field-error-state';
import { focusFirstInvalid } from '../../../core/forms/focus-first-invalid';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { NUMBER_PROBLEM_KEYS, readNumber } from '../../../core/forms/number-text';
import { SubmitButton } from '../../../core/forms/submit-button';
import { FormFailure, fieldError, submitForm } from '../../../core/forms/submit-form';
import { LanguageService } from '../../../core/language/language.service';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { DEPARTMENTS_URL, Department } from '../../../records/department';
import {
  Room,
  RoomType,
  STRUCTURE_FIELDS,
  STRUCTURE_TEXT_LIMITS,
  StructureEntry,
  StructureKind,
  StructureModel,
  StructurePayload,
  StructureValues,
  dotted,
  structureModel,
  structurePayload,
  structureValues,
} from '../../data/hospitalization';
import { HospitalizationService, STRUCTURE_PAGE_SIZE, structureUrl } from '../../data/hospitalization.service';

export interface StructureFormData {
  kind: StructureKind;
  /** The entry to edit; none for a new one. */
  item?: StructureEntry | null;
}

/**
 * Creates or edits a room type, a room or a bed. It checks only that a text
 * fits what the server stores and that a rate reads as a number; the
 * server's refusal shows on the error line. Closes with true once saved.
 */
@Component({
  selector: 'app-structure-form',
  imports: [
    FieldErrorState,
    FormAlert,
    FormField,
    MatButtonModule,
    MatDialogModule,
    MatFormFieldModule,
    MatIconModule,
    MatInputModule,
    MatSelectModule,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './structure-form.html',
  styleUrl: './structure-form.scss',
})
export class StructureForm {
  private readonly dialogRef = inject<MatDialogRef<StructureForm, boolean>>(MatDialogRef);
  private readonly hospitalizationService = inject(HospitalizationService);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private readonly language = inject(LanguageService).current();
  protected readonly data = inject<StructureFormData>(MAT_DIALOG_DATA);

  protected readonly kind = this.data.kind;
  protected readonly title = `hospitalization.setup.${this.kind}.${this.data.item ? 'edit' : 'new'}`;

  readonly model = signal<StructureModel>(structureModel(this.kind, this.data.item, this.language));
  readonly form = form(this.model, (path) => {
    for (const key of ['name', 'number', 'label'] as const) {
      const max = STRUCTURE_TEXT_LIMITS[key];
      refuseLongerThan(path[key], max, translate('common.validation.maxLength', { max }));
    }
    validate(path.nightly_rate, ({ value }) => {
      const reading = readNumber(value(), this.language);
      return reading.kind === 'unreadable'
        ? { kind: 'parse', message: translate(NUMBER_PROBLEM_KEYS[reading.problem]) }
        : undefined;
    });
  });
  protected readonly currencySymbol = currencySymbol(clinicCurrency(inject(AuthService).user()));
  protected readonly fieldError = fieldError;

  readonly departmentsResource = apiResource(
    () => (this.kind === 'rooms' ? { url: DEPARTMENTS_URL, params: { page_size: STRUCTURE_PAGE_SIZE } } : undefined),
    { defaultValue: emptyPage<Department>() },
  );
  readonly roomTypesResource = apiResource(
    () => (this.kind === 'rooms' ? activeRequest('room-types') : undefined),
    { defaultValue: emptyPage<RoomType>() },
  );
  readonly roomsResource = apiResource(() => (this.kind === 'beds' ? activeRequest('rooms') : undefined), {
    defaultValue: emptyPage<Room>(),
  });
  protected readonly departments = computed(() => this.departmentsResource.value().results);
  protected readonly roomTypes = computed(() => this.roomTypesResource.value().results);
  protected readonly rooms = computed(() => this.roomsResource.value().results);

  protected readonly roomOption = (room: Room) => dotted(room.number, room.department_name);

  /**
   * The body for the kind: an entry's fields as they came unless changed, and
   * of a new entry only the fields typed or chosen, so that the server tells
   * what is missing; a text typed then erased goes as empty text.
   */
  payload(): StructurePayload {
    const values = structureValues(this.kind, this.data.item, this.language);
    const model = this.model() as unknown as StructureValues;
    const fields = this.form as unknown as Record<string, FieldTree<unknown>>;
    for (const key of STRUCTURE_FIELDS[this.kind]) {
      if (fields[key]().dirty()) {
        values[key] = model[key];
      }
    }
    return structurePayload(this.kind, values, this.language);
  }

  protected async save(event: Event): Promise<void> {
    event.preventDefault();
    focusFirstInvalid(this.host);
    const saved = await submitForm(
      this.form,
      async () => {
        const payload = this.payload();
        if ('error' in payload) {
          // The rate's rule has refused it already; nothing unreadable is sent.
          throw new FormFailure(translate(NUMBER_PROBLEM_KEYS[payload.problem]));
        }
        await firstValueFrom(this.hospitalizationService.saveStructure(this.kind, payload.body, this.data.item?.id));
      },
      { context: 'hospitalization.saveError' },
    );
    if (saved) {
      this.dialogRef.close(true);
    }
  }

  protected close(): void {
    this.dialogRef.close(false);
  }
}

function activeRequest(kind: StructureKind) {
  return { url: structureUrl(kind), params: { is_active: 'true', page_size: STRUCTURE_PAGE_SIZE } };
}
