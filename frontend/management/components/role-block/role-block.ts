import { ChangeDetectionStrategy, Component, computed, input, output } from '@angular/core';
import { MatCheckboxModule } from '@angular/material/checkbox';
import { MatIconModule } from '@angular/material/icon';
import { TranslocoPipe } from '@jsverse/transloco';

import { STAFF_ROLES, STAFF_ROLE_LABELS, StaffRole, cashWarning, tickRole } from '../../data/staff';

/** The six staff roles as ticks, with the notes that go with them; the form decides what a tick does. */
@Component({
  selector: 'app-role-block',
  imports: [MatCheckboxModule, MatIconModule, TranslocoPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    fieldset {
      margin: 0 0 var(--space-4);
      padding: var(--space-3) var(--space-4);
      border: 1px solid var(--color-border);
      border-radius: 8px;
    }
    legend {
      padding: 0 var(--space-1);
      font-weight: var(--font-weight-semibold);
    }
    .hint {
      margin: 0 0 var(--space-2);
      color: var(--color-text-secondary);
      font-size: 0.8125rem;
    }
    .roles {
      display: grid;
      grid-template-columns: repeat(2, minmax(0, 1fr));
    }
    @media (max-width: 599.98px) {
      .roles {
        grid-template-columns: minmax(0, 1fr);
      }
    }
    .doctor-note {
      --note-tone: var(--color-info);
    }
    .app-note {
      margin: var(--space-2) 0 0;
    }
    .error {
      margin: var(--space-2) 0 0;
      color: var(--color-error);
      font-size: 0.8125rem;
    }
  `,
  template: `
    <fieldset class="role-block">
      <legend>{{ 'staff.roles' | transloco }}</legend>
      <p class="hint">{{ 'staff.rolesHint' | transloco }}</p>
      @if (doctorNote()) {
        <p class="app-note doctor-note">
          <mat-icon aria-hidden="true">medical_services</mat-icon>
          <span>{{ 'staff.doctorRoleKept' | transloco }}</span>
        </p>
      }
      <div class="roles">
        @for (role of allRoles; track role) {
          <mat-checkbox
            [class]="'role-' + role"
            [checked]="roles().includes(role)"
            [disabled]="disabled()"
            (change)="rolesChange.emit(tick(role, $event.checked))"
          >
            {{ labels[role] }}
          </mat-checkbox>
        }
      </div>
      @if (warns()) {
        <p class="app-note cash-warning">
          <mat-icon aria-hidden="true">warning_amber</mat-icon>
          <span>{{ 'staff.cashSeparationWarning' | transloco }}</span>
        </p>
      }
      @if (error(); as text) {
        <p class="error role-error" role="alert">{{ text }}</p>
      }
    </fieldset>
  `,
})
export class RoleBlock {
  readonly roles = input.required<readonly StaffRole[]>();
  readonly doctorNote = input(false);
  readonly disabled = input(false);
  readonly error = input<string | null>(null);
  readonly rolesChange = output<StaffRole[]>();

  protected readonly allRoles = STAFF_ROLES;
  protected readonly labels = STAFF_ROLE_LABELS;
  protected readonly warns = computed(() => cashWarning(this.roles()));

  protected tick(role: StaffRole, ticked: boolean): StaffRole[] {
    return tickRole(this.roles(), role, ticked);
  }
}
