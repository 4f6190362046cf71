import { ChangeDetectionStrategy, Component, computed, inject, signal } from '@angular/core';
import { FormField, form, required } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatFormFieldModule } from '@angular/material/form-field';
import { MatIconModule } from '@angular/material/icon';
import { MatInputModule } from '@angular/material/input';
import { MatSelectModule } from '@angular/material/select';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { RecordOpeningState, openRecord } from '../../../core/dialogs/record-opening';
import { FieldErrorState } from '../../../core/forms/field-error-state';
import { FormAlert } from '../../../core/forms/form-alert';
import { refuseLongerThan } from '../../../core/forms/length-limit';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import {
  DEPARTMENT_CODE_MAX,
  DEPARTMENT_NAME_MAX,
  DEPARTMENT_TYPES,
  DEPARTMENT_TYPE_LABELS,
  Department,
  DepartmentModel,
  departmentModel,
  departmentUrl,
  emptyDepartmentModel,
} from '../../../records/department';
import { DepartmentService } from '../../data/department.service';

/** Opened without data it creates a department; with `{id}` it edits that one. */
export type DepartmentFormData = { id: number | string } | null | undefined;

const DEPARTMENT_ERROR_FIELDS = ['name', 'code', 'department_type', 'description'] as const;

@Component({
  selector: 'app-department-form',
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
    RecordOpeningState,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    .description {
      width: 100%;
    }
    .archived {
      margin: 0;
      color: var(--color-error);
    }
  `,
  templateUrl: './department-form.html',
})
export class DepartmentForm {
  private readonly dialogRef = inject<MatDialogRef<DepartmentForm, boolean>>(MatDialogRef);
  private readonly departmentService = inject(DepartmentService);
  private readonly successNotifier = inject(SuccessNotifier);

  private readonly data = inject<DepartmentFormData>(MAT_DIALOG_DATA);
  protected readonly departmentId = this.data?.id === undefined || this.data?.id === null ? null : Number(this.data.id);
  protected readonly editing = this.departmentId !== null;

  protected readonly model = signal<DepartmentModel>(emptyDepartmentModel());
  protected readonly record = signal<Department | null>(null);
  readonly opening = openRecord<Department>({
    read: () => (this.departmentId === null ? undefined : departmentUrl(this.departmentId)),
    fill: (department) => {
      this.record.set(department);
      this.model.set(departmentModel(department));
    },
  });
  /** Read-only until restored: the dialog shows why, and no form. */
  protected readonly archived = computed(() => this.record()?.status === 'archived');

  protected readonly form = form(this.model, (path) => {
    required(path.name, { message: translate('departments.nameRequired') });
    refuseLongerThan(path.name, DEPARTMENT_NAME_MAX, translate('departments.nameTooLong'));
    required(path.code, { message: translate('departments.codeRequired') });
    refuseLongerThan(path.code, DEPARTMENT_CODE_MAX, translate('departments.codeTooLong'));
    required(path.department_type, { message: translate('departments.typeRequired') });
  });

  protected readonly types = DEPARTMENT_TYPES;
  protected readonly typeLabels = DEPARTMENT_TYPE_LABELS;
  protected readonly fieldError = fieldError;

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    if (this.archived()) {
      return;
    }
    const saved = await submitForm(
      this.form,
      async () => {
        const model = this.model();
        await firstValueFrom(
          this.departmentId === null
            ? this.departmentService.create(model)
            : this.departmentService.update(this.departmentId, model),
        );
      },
      { context: 'departments.saveError', errorFields: DEPARTMENT_ERROR_FIELDS },
    );
    if (saved) {
      this.successNotifier.show(translate('departments.saved'));
      this.dialogRef.close(true);
    }
  }
}
