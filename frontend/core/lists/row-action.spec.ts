import { ChangeDetectionStrategy, Component, TemplateRef, input, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { provideTransloco } from '@jsverse/transloco';
import { Subject } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { RecordCardData } from '../display/record-card';
import { ApiResource } from './api-resource';
import { BusyActions } from './busy-actions';
import { ListFrame, ListFrameState, ListRowContext, RowActions } from './list-frame';
import { PagedList } from './paged-list';
import { RowAction } from './row-action';

interface Item {
  id: number;
  name: string;
  archived: boolean;
}

const ROWS: Item[] = [
  { id: 1, name: 'Cardiologie', archived: false },
  { id: 2, name: 'Pédiatrie', archived: true },
];

/** The wiring the frame reads, without a server: two rows, loaded, and the window's kind. */
function loadedList(handset: () => boolean): ListFrameState<Item> {
  return {
    page: () => 1,
    pageSize: 20,
    resource: { isLoading: () => false } as unknown as ApiResource<PagedList<Item>>,
    rows: () => ROWS,
    totalCount: () => ROWS.length,
    isHandset: handset,
    busy: new BusyActions(),
    onPageChange: () => undefined,
  };
}

/** A list page whose row actions are an edit without a server, and archive or restore, which wait on it. */
@Component({
  imports: [ListFrame, RowAction, RowActions],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `
    <app-list-frame [list]="list" title="Services" emptyIcon="apartment" emptyMessage="Aucun" [cardFor]="cardFor">
      <ng-template appRowActions let-item>
        <div class="row-actions">
          <app-row-action name="edit" icon="edit" label="Modifier" [disabled]="item.archived" (run)="edited.push(item.id)" />
          @if (item.archived) {
            <app-row-action name="restore" icon="unarchive" label="Restaurer" [row]="item.id" action="restore" (run)="toggle(item, 'restore')" />
          } @else {
            <app-row-action name="archive" icon="archive" label="Archiver" [row]="item.id" action="archive" (run)="toggle(item, 'archive')" />
          }
          <app-row-action name="print" icon="print" label="Imprimer" [row]="item.id" (run)="print(item)" />
        </div>
      </ng-template>
    </app-list-frame>
  `,
})
class ItemList {
  readonly handset = signal(false);
  readonly list = loadedList(this.handset);
  answer = new Subject<void>();
  readonly edited: number[] = [];
  sent = 0;

  readonly cardFor = (item: Item): RecordCardData => ({ title: item.name, fields: [] });

  toggle(item: Item, action: string): void {
    this.list.busy.run(item.id, action, () => {
      this.sent += 1;
      return this.answer;
    });
  }

  print(item: Item): void {
    this.toggle(item, 'print');
  }
}

/** A frame a component of the page's wraps: the row actions come from outside the frame. */
@Component({
  selector: 'app-wrapped-list',
  imports: [ListFrame],
  template: `<app-list-frame [list]="list()" title="Services" emptyIcon="apartment" emptyMessage="Aucun" [cardFor]="cardFor" [actions]="actions()" />`,
})
class WrappedList {
  readonly list = input.required<ListFrameState<Item>>();
  readonly actions = input.required<TemplateRef<ListRowContext<Item>>>();
  readonly cardFor = (item: Item): RecordCardData => ({ title: item.name, fields: [] });
}

@Component({
  imports: [RowAction, WrappedList],
  template: `
    <ng-template #actions let-item>
      <app-row-action name="archive" icon="archive" label="Archiver" [row]="item.id" action="archive" (run)="archive(item)" />
    </ng-template>
    <app-wrapped-list [list]="list" [actions]="actions" />
  `,
})
class WrappingPage {
  readonly list = loadedList(() => false);
  readonly answer = new Subject<void>();

  archive(item: Item): void {
    this.list.busy.run(item.id, 'archive', () => this.answer);
  }
}

/** What a user and assistive technology find of a button. */
function stateOf(button: HTMLButtonElement | null) {
  return button && {
    classes: button.classList.contains('mat-mdc-icon-button'),
    icon: button.querySelector('mat-icon')?.textContent?.trim(),
    label: button.getAttribute('aria-label'),
    disabled: button.disabled,
    busy: button.getAttribute('aria-busy') === 'true' && button.classList.contains('app-busy'),
  };
}

describe('RowAction', () => {
  function setUp() {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })] });
    const fixture = TestBed.createComponent(ItemList);
    const button = (row: number, name: string) =>
      fixture.nativeElement.querySelectorAll('.row-actions')[row].querySelector(`button.${name}`) as HTMLButtonElement | null;
    return { fixture, page: fixture.componentInstance, button };
  }

  it('draws the page\'s icon button: its class, icon, spoken label, and the page\'s own reason to refuse', async () => {
    const { fixture, button } = setUp();
    await fixture.whenStable();

    expect([stateOf(button(0, 'edit')), stateOf(button(1, 'edit')), stateOf(button(1, 'restore'))]).toEqual([
      { classes: true, icon: 'edit', label: 'Modifier', disabled: false, busy: false },
      { classes: true, icon: 'edit', label: 'Modifier', disabled: true, busy: false },
      { classes: true, icon: 'unarchive', label: 'Restaurer', disabled: false, busy: false },
    ]);
    // The host element takes no box: the row lays out its buttons themselves.
    expect(getComputedStyle(fixture.nativeElement.querySelector('app-row-action')).display).toBe('contents');
  });

  it.each([
    { window: 'a desktop window (table)', handset: false },
    { window: 'a handset (cards)', handset: true },
  ])('on $window, a running action disables its row and shows on its own button, until its answer', async ({ handset }) => {
    const { fixture, page, button } = setUp();
    page.handset.set(handset);
    await fixture.whenStable();
    expect(fixture.nativeElement.querySelector(handset ? 'app-record-card' : 'table')).not.toBeNull();

    button(0, 'archive')!.click();
    button(0, 'archive')!.click();
    await fixture.whenStable();

    expect(page.sent).toBe(1);
    expect({
      archive: stateOf(button(0, 'archive')),
      print: stateOf(button(0, 'print')),
      edit: stateOf(button(0, 'edit')),
      otherRow: stateOf(button(1, 'restore')),
    }).toEqual({
      archive: { classes: true, icon: 'archive', label: 'Archiver', disabled: true, busy: true },
      // Without an action key, the button shows whichever action of its row runs.
      print: { classes: true, icon: 'print', label: 'Imprimer', disabled: true, busy: true },
      // An action that does not wait on the server stays open.
      edit: { classes: true, icon: 'edit', label: 'Modifier', disabled: false, busy: false },
      otherRow: { classes: true, icon: 'unarchive', label: 'Restaurer', disabled: false, busy: false },
    });

    page.answer.complete();
    await fixture.whenStable();
    expect([button(0, 'archive')!.disabled, button(0, 'archive')!.getAttribute('aria-busy'), button(0, 'print')!.disabled]).toEqual([false, null, false]);
  });

  it('without an action key, shows busy for whichever action of its row runs', async () => {
    const { fixture, page, button } = setUp();
    await fixture.whenStable();

    button(0, 'archive')!.click();
    await fixture.whenStable();
    expect([stateOf(button(0, 'archive'))!.busy, stateOf(button(0, 'print'))!.busy]).toEqual([true, true]);
    page.answer.complete();
    page.answer = new Subject<void>();
    await fixture.whenStable();

    page.print(ROWS[0]);
    await fixture.whenStable();
    expect([stateOf(button(0, 'archive'))!.busy, stateOf(button(0, 'print'))!.busy]).toEqual([false, true]);
  });

  it('follows the busy state when the page gives the actions from outside the frame', async () => {
    TestBed.configureTestingModule({ providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })] });
    const fixture = TestBed.createComponent(WrappingPage);
    const page = fixture.componentInstance;
    await fixture.whenStable();
    const archive = (): HTMLButtonElement => fixture.nativeElement.querySelector('button.archive');

    archive().click();
    await fixture.whenStable();
    expect([archive().disabled, archive().getAttribute('aria-busy')]).toEqual([true, 'true']);

    page.answer.complete();
    await fixture.whenStable();
    expect([archive().disabled, archive().getAttribute('aria-busy')]).toEqual([false, null]);
  });
});
