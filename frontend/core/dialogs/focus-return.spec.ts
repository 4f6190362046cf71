import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { returnFocus } from './focus-return';

describe('returnFocus', () => {
  let page: HTMLElement;
  let frame: HTMLElement;
  let asker: HTMLButtonElement;

  /** A list frame whose table holds one row, its Deactivate button disabled while its action runs. */
  function drawList(): void {
    frame.innerHTML = `
      <table tabindex="-1" data-list-rows>
        <tr><td><button class="deactivate" disabled>Désactiver</button></td></tr>
      </table>
    `;
  }

  /** Lets the page's changes be seen, as the browser hands them over after the task. */
  const changesSeen = () => new Promise<void>((seen) => setTimeout(seen));

  beforeEach(() => {
    page = document.createElement('main');
    page.innerHTML = `<input class="search" /><section class="frame"></section>`;
    document.body.append(page);
    frame = page.querySelector('.frame')!;
    drawList();
    asker = frame.querySelector('button.deactivate')!;
    (document.activeElement as HTMLElement | null)?.blur();
  });

  afterEach(() => page.remove());

  it.each<{ label: string; meanwhile: () => void; focused: () => Element | null }>([
    { label: 'the button that asked once enabled again (no)', meanwhile: () => (asker.disabled = false), focused: () => asker },
    { label: 'the list once drawn again without it (yes, the row drawn anew)', meanwhile: drawList, focused: () => frame.querySelector('table') },
    {
      label: 'the list once drawn again after its loading without it',
      meanwhile: () => {
        frame.innerHTML = '<div class="spinner"></div>';
        drawList();
      },
      focused: () => frame.querySelector('table'),
    },
    {
      label: 'nothing when the user has put the focus elsewhere meanwhile',
      meanwhile: () => {
        page.querySelector<HTMLElement>('input.search')!.focus();
        asker.disabled = false;
      },
      focused: () => page.querySelector('input.search'),
    },
  ])('gives the keyboard place to $label', async ({ meanwhile, focused }) => {
    returnFocus(asker);
    await changesSeen();
    expect(document.activeElement).toBe(document.body);

    meanwhile();
    await changesSeen();
    expect(document.activeElement).toBe(focused());
  });

  it('leaves it where it is when a button outside any list has gone', async () => {
    const finalize = document.createElement('button');
    page.append(finalize);
    returnFocus(finalize);
    finalize.remove();
    drawList();
    await changesSeen();
    expect(document.activeElement).toBe(document.body);
  });

  it('gives it at once to a button already enabled', () => {
    asker.disabled = false;
    returnFocus(asker);
    expect(document.activeElement).toBe(asker);
  });

  it('waits for the list while only its loading shows', async () => {
    returnFocus(asker);
    frame.innerHTML = '<div class="spinner"></div>';
    await changesSeen();
    expect(document.activeElement).toBe(document.body);
  });
});
