import { ChangeDetectionStrategy, Component, ElementRef, computed, inject, signal } from '@angular/core';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';

import { NUMBER_PROBLEM_KEYS } from '../../../core/forms/number-text';
import { SubmitButton } from '../../../core/forms/submit-button';
import { toApiError } from '../../../core/http/api-error';
import { LanguageService } from '../../../core/language/language.service';
import { apiResource } from '../../../core/lists/api-resource';
import { emptyPage } from '../../../core/lists/paged-list';
import { clinicCurrency, currencySymbol } from '../../../core/money/currencies';
import { AuthService } from '../../../core/session/auth.service';
import { DEPARTMENTS_URL, Department } from '../../../records/department';
import {
  Room,
  RoomType,
  StructureEntry,
  StructureKind,
  StructurePayload,
  StructureValues,
  dotted,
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
 * Creates or edits a room type, a room or a bed. It checks nothing itself
 * but that a rate reads as a number: the fields' own limits hold the input,
 * and the server's refusal shows on the error line. Closes with true once
 * saved.
 */
@Component({
  selector: 'app-structure-form',
  imports: [MatButtonModule, MatDialogModule, MatFormFieldModule, MatIconModule, MatInputModule, MatSelectModule, SubmitButton, TranslocoPipe],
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

  /** The fields as typed or chosen; a new entry starts with none, so a field never touched is never sent. */
  readonly values = signal<StructureValues>(structureValues(this.kind, this.data.item, this.language));
  readonly pending = signal(false);
  readonly error = signal<string | null>(null);
  /** The number field whose text gives no number, and the dictionary key of why, said under it. */
  readonly unreadable = signal<{ key: string; message: string } | null>(null);
  protected readonly currencySymbol = currencySymbol(clinicCurrency(inject(AuthService).user()));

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

  value(key: string): string | number | null {
    return this.values()[key] ?? null;
  }

  set(key: string, value: string | number | null): void {
    this.values.update((values) => ({ ...values, [key]: value }));
    if (this.unreadable()?.key === key) {
      this.unreadable.set(null);
    }
  }

  payload(): StructurePayload {
    return structurePayload(this.kind, this.values(), this.language);
  }

  save(event?: Event): void {
    event?.preventDefault();
    // Enter pressed again while the first save runs sends nothing more.
    if (this.pending()) {
      return;
    }
    const payload = this.payload();
    if ('error' in payload) {
      this.unreadable.set({ key: payload.key, message: NUMBER_PROBLEM_KEYS[payload.problem] });
      this.host.nativeElement.querySelector<HTMLInputElement>(`input[name="${payload.key}"]`)?.focus();
      return;
    }
    this.pending.set(true);
    this.error.set(null);
    this.hospitalizationService.saveStructure(this.kind, payload.body, this.data.item?.id).subscribe({
      next: () => this.dialogRef.close(true),
      error: (failure: unknown) => {
        this.pending.set(false);
        this.error.set(toApiError(failure, translate('hospitalization.saveError')).message);
      },
    });
  }

  protected close(): void {
    this.dialogRef.close(false);
  }
}

function activeRequest(kind: StructureKind) {
  return { url: structureUrl(kind), params: { is_active: 'true', page_size: STRUCTURE_PAGE_SIZE } };
}
