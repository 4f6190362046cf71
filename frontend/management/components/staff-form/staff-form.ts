import { NgTemplateOutlet } from '@angular/common';
import { ChangeDetectionStrategy, Component, WritableSignal, computed, inject, signal } from '@angular/core';
import { form, validate } from '@angular/forms/signals';
import { MatButtonModule } from '@angular/material/button';
import { MAT_DIALOG_DATA, MatDialogModule, MatDialogRef } from '@angular/material/dialog';
import { MatIconModule } from '@angular/material/icon';
import { MatProgressSpinnerModule } from '@angular/material/progress-spinner';
import { TranslocoPipe, translate } from '@jsverse/transloco';
import { firstValueFrom } from 'rxjs';

import { closeAsButton } from '../../../core/dialogs/close-as-button';
import { recordDialog } from '../../../core/dialogs/record-dialog';
import { RecordOpeningState } from '../../../core/dialogs/record-opening';
import { AccountFields, accountRules } from '../../../core/forms/account-fields';
import { FormAlert } from '../../../core/forms/form-alert';
import { SubmitButton } from '../../../core/forms/submit-button';
import { fieldError, submitForm } from '../../../core/forms/submit-form';
import { SuccessNotifier } from '../../../core/forms/success-notifier';
import { toApiError } from '../../../core/http/api-error';
import { PhotoPicker } from '../../../core/photos/photo-picker';
import { PhotoTargets } from '../../../core/photos/photo.service';
import { StaffMember, StaffRole, avatarKind, isDoctorMember, sameRoleSet, staffRolesOf, staffUrl } from '../../data/staff';
import { StaffService } from '../../data/staff.service';
import { RoleBlock } from '../role-block/role-block';

/** Opened without data it creates a member; with `{id}` it edits that one. */
export type StaffFormData = { id: number | string } | null | undefined;

interface StaffModel {
  username: string;
  first_name: string;
  last_name: string;
  email: string;
  password: string;
  roles: StaffRole[];
}

const STAFF_ERROR_FIELDS = ['username', 'first_name', 'last_name', 'email', 'password', 'roles'] as const;

function emptyStaffModel(): StaffModel {
  return { username: '', first_name: '', last_name: '', email: '', password: '', roles: ['secretary'] };
}

function staffModel(member: StaffMember): StaffModel {
  return {
    username: member.username,
    first_name: member.first_name,
    last_name: member.last_name,
    email: member.email ?? '',
    password: '',
    roles: staffRolesOf(member),
  };
}

/**
 * Creates a staff member then edits it in one dialog. Roles go with the
 * creation; afterwards they have their own button, never Save's.
 */
@Component({
  selector: 'app-staff-form',
  imports: [
    AccountFields,
    FormAlert,
    MatButtonModule,
    MatDialogModule,
    MatIconModule,
    MatProgressSpinnerModule,
    NgTemplateOutlet,
    PhotoPicker,
    RecordOpeningState,
    RoleBlock,
    SubmitButton,
    TranslocoPipe,
  ],
  changeDetection: ChangeDetectionStrategy.OnPush,
  templateUrl: './staff-form.html',
  styleUrl: './staff-form.scss',
})
export class StaffForm {
  private readonly dialogRef = inject<MatDialogRef<StaffForm, boolean>>(MatDialogRef);
  private readonly staffService = inject(StaffService);
  private readonly successNotifier = inject(SuccessNotifier);

  protected readonly model = signal<StaffModel>(emptyStaffModel());
  /** The roles ticked in the edit dialog, and those the server holds. */
  protected readonly editedRoles = signal<StaffRole[]>([]);
  protected readonly savedRoles = signal<StaffRole[]>([]);
  protected readonly rolesTouched = signal(false);
  protected readonly savingRoles = signal(false);
  protected readonly roleError = signal<string | null>(null);

  private readonly data = inject<StaffFormData>(MAT_DIALOG_DATA);
  private readonly flow = recordDialog<StaffMember>({
    id: this.data?.id === undefined || this.data?.id === null ? null : Number(this.data.id),
    address: staffUrl,
    fill: (member) => {
      this.model.set(staffModel(member));
      this.editedRoles.set(staffRolesOf(member));
      this.savedRoles.set(staffRolesOf(member));
    },
    photoAddress: (member) => PhotoTargets.staff(member.id),
    model: this.model as WritableSignal<object>,
  });
  readonly opening = this.flow.opening;
  protected readonly record = this.flow.record;
  protected readonly editing = this.flow.editing;
  protected readonly photoChange = this.flow.photoChange;

  protected readonly form = form(this.model, (path) => {
    accountRules(path, () => !this.editing());
    validate(path.roles, ({ value }) =>
      this.editing() || value().length > 0 ? undefined : { kind: 'required', message: translate('staff.rolesRequired') },
    );
  });

  protected readonly fullName = computed(() => `${this.model().first_name} ${this.model().last_name}`.trim());
  protected readonly avatarKind = computed(() => {
    const member = this.record();
    return member ? avatarKind(member) : 'staff';
  });
  protected readonly isDoctor = computed(() => {
    const member = this.record();
    return member !== null && isDoctorMember(member);
  });
  /** The set the role block shows: the model's while creating, the edited one afterwards. */
  protected readonly shownRoles = computed(() => (this.editing() ? this.editedRoles() : this.model().roles));
  protected readonly rolesChanged = computed(() => !sameRoleSet(this.editedRoles(), this.savedRoles()));
  /** The creation's role line: the rule's message once the roles were touched, or the server's. */
  protected readonly createRoleError = computed(() => {
    const field = this.form.roles();
    return (this.rolesTouched() || field.touched()) && field.invalid() ? fieldError(this.form.roles) ?? null : null;
  });

  constructor() {
    closeAsButton(this.dialogRef, () => this.close());
  }

  /** An edit dialog may have saved roles meanwhile: the list reloads. */
  protected close(): void {
    this.dialogRef.close(this.editing());
  }

  protected onRolesChange(roles: StaffRole[]): void {
    if (this.editing()) {
      this.editedRoles.set(roles);
      this.roleError.set(null);
    } else {
      this.model.update((model) => ({ ...model, roles }));
      this.rolesTouched.set(true);
      this.form.roles().markAsTouched();
    }
  }

  protected async onSubmit(event: Event): Promise<void> {
    event.preventDefault();
    const saved = await submitForm(
      this.form,
      async () => {
        const model = this.model();
        await this.flow.save((id) =>
          id === null
            ? this.staffService.create({
                username: model.username,
                email: model.email,
                first_name: model.first_name,
                last_name: model.last_name,
                password: model.password,
                roles: model.roles,
              })
            : this.staffService.update(id, { first_name: model.first_name, last_name: model.last_name, email: model.email }),
        );
        this.successNotifier.show(translate('staff.saved'));
      },
      { context: 'staff.saveError', errorFields: STAFF_ERROR_FIELDS },
    );
    if (saved) {
      this.dialogRef.close(true);
    }
  }

  protected async saveRoles(): Promise<void> {
    const id = this.flow.recordId();
    const roles = this.editedRoles();
    if (id === null || this.savingRoles()) {
      return;
    }
    if (roles.length === 0 && !this.isDoctor()) {
      this.roleError.set(translate('staff.rolesRequired'));
      return;
    }
    this.savingRoles.set(true);
    this.roleError.set(null);
    try {
      const member = await firstValueFrom(this.staffService.changeRoles(id, roles));
      const held = staffRolesOf(member);
      this.savedRoles.set(held);
      this.editedRoles.set(held);
      this.successNotifier.show(translate('staff.rolesSaved'));
    } catch (failure) {
      this.roleError.set(toApiError(failure, translate('staff.roleChangeError')).message);
    } finally {
      this.savingRoles.set(false);
    }
  }
}
