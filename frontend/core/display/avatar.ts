import { ChangeDetectionStrategy, Component, input, linkedSignal } from '@angular/core';

export type AvatarKind = 'doctor' | 'staff' | 'patient';

/** A round photo, or the kind's silhouette when there is none or it fails to load. */
@Component({
  selector: 'app-avatar',
  changeDetection: ChangeDetectionStrategy.OnPush,
  host: {
    '[style.width.px]': 'size()',
    '[style.height.px]': 'size()',
  },
  styles: `
    :host {
      display: inline-flex;
      align-items: center;
      justify-content: center;
      flex: none;
      border-radius: 50%;
      overflow: hidden;
      vertical-align: middle;
      background: color-mix(in srgb, var(--color-primary) 10%, var(--color-surface));
    }

    img {
      width: 100%;
      height: 100%;
      object-fit: cover;
    }

    /* The drawings are single-colour masks: the fill comes from the kind's colour. */
    .placeholder {
      width: 100%;
      height: 100%;
      mask: var(--silhouette) center / 72% no-repeat;
      -webkit-mask: var(--silhouette) center / 72% no-repeat;
    }

    .kind-doctor {
      --silhouette: url('/avatars/doctor.svg');
      background-color: var(--color-primary);
    }

    .kind-staff {
      --silhouette: url('/avatars/staff.svg');
      background-color: var(--color-accent);
    }

    .kind-patient {
      --silhouette: url('/avatars/patient.svg');
      background-color: var(--color-text-secondary);
    }
  `,
  template: `
    @if (src() && !failed()) {
      <img [src]="src()" [alt]="name()" loading="lazy" decoding="async" (error)="failed.set(true)" />
    } @else {
      <span role="img" class="placeholder" [class]="'kind-' + kind()" [attr.aria-label]="name()"></span>
    }
  `,
})
export class Avatar {
  readonly src = input<string | null>(null);
  readonly kind = input.required<AvatarKind>();
  readonly name = input('');
  readonly size = input(40);

  /** Back to false with every new address, so a replaced photo is tried again. */
  protected readonly failed = linkedSignal({ source: this.src, computation: () => false });
}
