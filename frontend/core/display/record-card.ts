import { DatePipe } from '@angular/common';
import {
  ChangeDetectionStrategy,
  Component,
  ElementRef,
  afterEveryRender,
  computed,
  input,
  signal,
  viewChild,
} from '@angular/core';
import { MatIconModule } from '@angular/material/icon';

import { Badge } from '../labels/status-tone';
import { MoneyPipe } from '../money/money.pipe';
import { Avatar, AvatarKind } from './avatar';

export interface RecordCardField {
  label: string;
  value: string | number | null | undefined;
  /** A date display format: "mediumDate", "short" ... */
  date?: string;
  /** A currency code: the value is an amount. */
  currency?: string;
}

/** What a list page's `cardFor` builds from one row. */
export interface RecordCardData {
  title: string;
  subtitle?: string;
  initials?: string;
  icon?: string;
  photo?: { src: string | null; kind: AvatarKind };
  status?: Badge;
  muted?: boolean;
  fields: RecordCardField[];
}

/**
 * A table row on a handset-sized window. Content marked `cardExtra` goes
 * under the fields; anything else (the row's actions) goes in the foot.
 */
@Component({
  selector: 'app-record-card',
  imports: [Avatar, DatePipe, MatIconModule, MoneyPipe],
  changeDetection: ChangeDetectionStrategy.OnPush,
  styles: `
    :host {
      display: block;
    }

    article {
      --tone: var(--color-neutral-400);
      display: flex;
      flex-direction: column;
      gap: var(--space-3);
      padding: var(--space-4);
      padding-left: calc(var(--space-4) + 2px);
      border: 1px solid var(--color-border);
      border-left: 4px solid var(--tone);
      border-radius: 12px;
      background: var(--color-surface);
      box-shadow: 0 1px 2px color-mix(in srgb, var(--color-neutral-900) 6%, transparent);
    }

    .tone-success { --tone: var(--color-success); }
    .tone-warning { --tone: var(--color-warning); }
    .tone-error { --tone: var(--color-error); }
    .tone-info { --tone: var(--color-info); }

    .muted {
      opacity: 0.7;
    }

    header {
      display: flex;
      align-items: center;
      gap: var(--space-3);
    }

    .mark {
      display: flex;
      flex: none;
      align-items: center;
      justify-content: center;
      width: 40px;
      height: 40px;
      border-radius: 12px;
      background: color-mix(in srgb, var(--color-primary) 10%, transparent);
      color: var(--color-primary);
      font-size: 0.875rem;
      font-weight: var(--font-weight-semibold);
    }

    .mark.photo {
      width: 56px;
      height: 56px;
      border-radius: 50%;
      background: none;
    }

    .heading {
      flex: 1;
      min-width: 0;
    }

    .title,
    .subtitle {
      overflow: hidden;
      white-space: nowrap;
      text-overflow: ellipsis;
    }

    .title {
      font-size: 0.9375rem;
      font-weight: var(--font-weight-semibold);
    }

    .subtitle {
      font-size: 0.8125rem;
      color: var(--color-text-secondary);
    }

    .chip {
      flex: none;
      padding: 2px 10px;
      border-radius: 999px;
      font-size: 0.75rem;
      font-weight: var(--font-weight-semibold);
      color: var(--tone);
      background: color-mix(in srgb, var(--tone) 14%, transparent);
    }

    dl {
      display: grid;
      grid-template-columns: 1fr 1fr;
      gap: var(--space-3);
      margin: 0;
    }

    dt {
      font-size: 0.75rem;
      color: var(--color-text-secondary);
    }

    dd {
      margin: 0;
      font-size: 0.875rem;
      overflow-wrap: anywhere;
    }

    footer {
      display: flex;
      flex-wrap: wrap;
      justify-content: flex-end;
      gap: var(--space-2);
      padding-top: var(--space-2);
      border-top: 1px solid var(--color-border);
    }

    footer[hidden] {
      display: none;
    }
  `,
  template: `
    @let data = card();
    <article [class]="toneClass()" [class.muted]="data.muted">
      <header>
        <span class="mark" [class.photo]="data.photo" aria-hidden="true">
          @if (data.photo; as photo) {
            <app-avatar [src]="photo.src" [kind]="photo.kind" [name]="data.title" [size]="56" />
          } @else if (data.initials) {
            {{ data.initials }}
          } @else {
            <mat-icon>{{ data.icon ?? 'description' }}</mat-icon>
          }
        </span>
        <div class="heading">
          <div class="title" [attr.title]="data.title">{{ data.title }}</div>
          @if (data.subtitle) {
            <div class="subtitle" [attr.title]="data.subtitle">{{ data.subtitle }}</div>
          }
        </div>
        @if (data.status; as status) {
          <span class="chip">{{ status.label }}</span>
        }
      </header>
      @if (data.fields.length) {
        <dl>
          @for (field of data.fields; track field.label) {
            <div>
              <dt>{{ field.label }}</dt>
              <dd>
                @if (field.value === null || field.value === undefined || field.value === '') {
                  —
                } @else if (field.date) {
                  {{ field.value | date: field.date }}
                } @else if (field.currency) {
                  {{ field.value | money: field.currency }}
                } @else {
                  {{ field.value }}
                }
              </dd>
            </div>
          }
        </dl>
      }
      <ng-content select="[cardExtra]" />
      <footer #foot [hidden]="!hasActions()">
        <ng-content />
      </footer>
    </article>
  `,
})
export class RecordCard {
  readonly card = input.required<RecordCardData>();

  protected readonly toneClass = computed(() => `tone-${this.card().status?.tone ?? 'neutral'}`);

  private readonly foot = viewChild.required<ElementRef<HTMLElement>>('foot');
  /** The actions are the page's own template, whose conditions may leave nothing to show. */
  protected readonly hasActions = signal(false);

  constructor() {
    afterEveryRender({
      read: () => this.hasActions.set(!!this.foot().nativeElement.querySelector('button, a')),
    });
  }
}
