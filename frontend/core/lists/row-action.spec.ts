import { ChangeDetectionStrategy, Component, input, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { provideNoopAnimations } from '@angular/platform-browser/animations';
import { TranslocoService, provideTransloco } from '@jsverse/transloco';
import { Subject } from 'rxjs';
import { describe, expect, it } from 'vitest';

import { ApiResource } from './api-resource';
import { BusyActions } from './busy-actions';
import { ListFrame, ListFrameSettings, ListFrameState, RowActions } from './list-frame';
import { PagedList } from './paged-list';
import { RowActionList } from './row-action';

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
    isLoading: () => false,
    pastLastPage: signal(false),
    showPage: () => undefined,
    rows: () => ROWS,
    totalCount: () => ROWS.length,
    isHandset: handset,
    busy: new BusyActions(),
    onPageChange: () => undefined,
  };
}

/** The dictionary texts the row actions show. */
const TEXTS = {
  common: { actions: { edit: 'Modifier', archive: 'Archiver', restore: 'Restaurer', print: 'Imprimer', take: 'Prendre' } },
};

/**
 * A list page whose row actions are listed as data: an edit without a
 * server, refused on an archived row; archive or restore, one entry that
 * follows the row and waits on the server under its own name; a print that
 * waits too, shown only on a row it concerns; and a labelled take.
 */
@Component({
  imports: [ListFrame],
  changeDetection: ChangeDetectionStrategy.OnPush,
  template: `<app-list-frame [list]="list" [settings]="frame" />`,
})
class ItemList {
  readonly handset = signal(false);
  readonly list = loadedList(this.handset);
  answer = new Subject<void>();
  readonly edited: number[] = [];
  readonly taken: number[] = [];
  sent = 0;

  readonly frame: ListFrameSettings<Item> = {
    title: 'Services',
    emptyIcon: 'apartment',
    emptyMessage: 'Aucun',
    cardFor: (item) => ({ title: item.name, fields: [] }),
    rowActions: [
      { name: 'take', icon: 'assignment_ind', label: 'common.actions.take', run: (item) => this.taken.push(item.id), labelled: true },
      {
        name: 'edit',
        icon: 'edit',
        label: 'common.actions.edit',
        run: (item) => this.edited.push(item.id),
        disabled: (item) => item.archived,
      },
      {
        archived: (item) => item.archived,
        run: (item) => this.toggle(item, this.archiving(item)),
        busy: (item) => this.archiving(item),
      },
      {
        name: 'print',
        icon: (item) => (item.archived ? 'print_disabled' : 'print'),
        label: 'common.actions.print',
        run: (item) => this.print(item),
        busy: true,
      },
    ],
  };

  archiving(item: Item): string {
    return item.archived ? 'restore' : 'archive';
  }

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

/** A frame a component of the page's wraps: the row actions come from the page outside it. */
@Component({
  selector: 'app-wrapped-list',
  imports: [ListFrame],
  template: `<app-list-frame [list]="list()" [settings]="settings()" />`,
})
class WrappedList {
  readonly list = input.required<ListFrameState<Item>>();
  readonly settings = input.required<ListFrameSettings<Item>>();
}

@Component({
  imports: [WrappedList],
  template: `<app-wrapped-list [list]="list" [settings]="frame" />`,
})
class WrappingPage {
  readonly list = loadedList(() => false);
  readonly answer = new Subject<void>();
  readonly frame: ListFrameSettings<Item> = {
    title: 'Services',
    emptyIcon: 'apartment',
    emptyMessage: 'Aucun',
    cardFor: (item) => ({ title: item.name, fields: [] }),
    rowActions: [{ name: 'archive', icon: 'archive', label: 'common.actions.archive', run: (item) => this.archive(item), busy: 'archive' }],
  };

  archive(item: Item): void {
    this.list.busy.run(item.id, 'archive', () => this.answer);
  }
}

const EDIT_ONLY_ACTIVE: ListFrameSettings<Item> = {
  title: 'Services',
  emptyIcon: 'apartment',
  emptyMessage: 'Aucun',
  rowActions: [{ name: 'edit', icon: 'edit', label: 'common.actions.edit', run: () => undefined, shows: (item) => !item.archived }],
};

/** A row whose actions the page draws itself, to add something of its own after them. */
@Component({
  imports: [ListFrame, RowActionList, RowActions],
  template: `
    <app-list-frame [list]="list" [settings]="frame">
      <ng-template appRowActions let-item>
        <app-row-actions [row]="item">
          @if (item.archived) {
            <span class="archived-mark">Archivé</span>
          }
        </app-row-actions>
      </ng-template>
    </app-list-frame>
  `,
})
class MarkedList {
  readonly list = loadedList(() => false);
  readonly frame = EDIT_ONLY_ACTIVE;
}

/** The same list with the actions drawn by the frame alone. */
@Component({
  imports: [ListFrame],
  template: `<app-list-frame [list]="list" [settings]="frame" />`,
})
class BareList {
  readonly list = loadedList(() => false);
  readonly frame = EDIT_ONLY_ACTIVE;
}

/** The class the page gave a button, beside the kit's own. */
function nameOf(button: Element): string | undefined {
  return [...button.classList].find((name) => !/^(mat|mdc|cdk|app)-/.test(name));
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

function configure(): void {
  TestBed.configureTestingModule({ providers: [provideNoopAnimations(), provideTransloco({ config: { availableLangs: ['fr'], defaultLang: 'fr' } })] });
  const transloco = TestBed.inject(TranslocoService);
  transloco.setTranslation(TEXTS, 'fr');
  transloco.setActiveLang('fr');
}

describe('RowAction', () => {
  function setUp() {
    configure();
    const fixture = TestBed.createComponent(ItemList);
    const button = (row: number, name: string) =>
      fixture.nativeElement.querySelectorAll('.row-actions')[row].querySelector(`button.${name}`) as HTMLButtonElement | null;
    return { fixture, page: fixture.componentInstance, button };
  }

  it.each([
    {
      row: 0,
      buttons: [
        { name: 'take', classes: false, icon: 'assignment_ind', label: null, disabled: false, busy: false },
        { name: 'edit', classes: true, icon: 'edit', label: 'Modifier', disabled: false, busy: false },
        { name: 'archive', classes: true, icon: 'archive', label: 'Archiver', disabled: false, busy: false },
        { name: 'print', classes: true, icon: 'print', label: 'Imprimer', disabled: false, busy: false },
      ],
    },
    {
      // The page's own reason to refuse, and the archive entry and an icon that follow the row.
      row: 1,
      buttons: [
        { name: 'take', classes: false, icon: 'assignment_ind', label: null, disabled: false, busy: false },
        { name: 'edit', classes: true, icon: 'edit', label: 'Modifier', disabled: true, busy: false },
        { name: 'restore', classes: true, icon: 'unarchive', label: 'Restaurer', disabled: false, busy: false },
        { name: 'print', classes: true, icon: 'print_disabled', label: 'Imprimer', disabled: false, busy: false },
      ],
    },
  ])('draws row $row\'s listed actions in their order, as the row calls for them', async ({ row, buttons }) => {
    const { fixture } = setUp();
    await fixture.whenStable();

    const drawn = [...fixture.nativeElement.querySelectorAll('.row-actions')[row].querySelectorAll('button')] as HTMLButtonElement[];
    expect(drawn.map((button) => ({ name: nameOf(button), ...stateOf(button) }))).toEqual(buttons);
    // The host element takes no box: the row lays out its buttons themselves.
    expect(getComputedStyle(fixture.nativeElement.querySelector('app-row-action')).display).toBe('contents');
  });

  it('draws a labelled action as an outlined button with its icon and text, which runs on its row', async () => {
    const { fixture, page, button } = setUp();
    await fixture.whenStable();

    const take = button(1, 'take')!;
    expect([take.classList.contains('mat-mdc-outlined-button'), take.textContent!.replace('assignment_ind', '').trim()]).toEqual([true, 'Prendre']);
    take.click();
    button(0, 'edit')!.click();
    expect([page.taken, page.edited]).toEqual([[2], [1]]);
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
    configure();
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

  it.each([
    { page: 'draws the actions itself, adding its own', component: MarkedList as unknown, offered: ['edit', 'none'], marked: [false, true] },
    { page: 'leaves them to the frame', component: BareList as unknown, offered: ['edit', null], marked: [false, false] },
  ])('where the page $page, a row that offers no action keeps the column but draws no box of its own', async ({ component, offered, marked }) => {
    configure();
    const fixture = TestBed.createComponent(component as typeof BareList);
    await fixture.whenStable();

    const cells = [...fixture.nativeElement.querySelectorAll('td.mat-column-actions')] as HTMLElement[];
    expect(fixture.nativeElement.querySelector('th.mat-column-actions')).not.toBeNull();
    expect(cells.map((cell) => cell.querySelector('.row-actions') && (nameOf(cell.querySelector('button') ?? cell) ?? 'none'))).toEqual(offered);
    expect(cells.map((cell) => cell.querySelector('.row-actions .archived-mark') !== null)).toEqual(marked);
  });
});
