import { Subject, of, throwError } from 'rxjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BRIDGE_GLOBAL, NATIVE_COMMANDS as COMMANDS, PRESENCE_FLAG } from '../native/bridge-protocol';
import { openPdf, openPdfStream, saveFile } from './document-delivery';

interface HostCall {
  command: string;
  args: unknown;
  headers?: Record<string, string>;
}

const DOWNLOADS = 'C:\\Users\\awa\\Downloads';
const CACHE = 'C:\\Users\\awa\\AppData\\Local\\com.korvel.desktop';
const NOW = 1767225600123;
const BYTES = [37, 80, 68, 70, 0, 255];

function pdf(): Blob {
  return new Blob([new Uint8Array(BYTES)], { type: 'application/pdf' });
}

function csv(text: string): Blob {
  return new Blob([text], { type: 'text/csv' });
}

// A host that resolves its two folders, joins paths with "\" as on Windows,
// answers the save dialog with `chosen` and refuses `refused` with `refusal`.
let calls: HostCall[];
let chosen: string | null;
let refused: string | null;
const refusal = 'forbidden path: C:\\somewhere';

function hostAnswer(command: string, args: Record<string, unknown>): unknown {
  switch (command) {
    case COMMANDS.resolveDirectory:
      return args['directory'] === 7 ? DOWNLOADS : args['directory'] === 16 ? CACHE : undefined;
    case COMMANDS.joinPaths:
      return (args['paths'] as string[]).join('\\');
    case COMMANDS.saveDialog:
      return chosen;
    default:
      return null;
  }
}

const ipcWindow = window as unknown as Record<string, unknown>;

function enterHost(): void {
  ipcWindow[PRESENCE_FLAG] = true;
  ipcWindow[BRIDGE_GLOBAL] = {
    invoke(command: string, args: unknown, options?: { headers?: Record<string, string> }) {
      calls.push({
        command,
        args: args instanceof Uint8Array ? Array.from(args) : args,
        ...(options?.headers ? { headers: options.headers } : {}),
      });
      if (command === refused) return Promise.reject(refusal);
      return Promise.resolve(hostAnswer(command, args as Record<string, unknown>));
    },
  };
}

function pdfSequence(fileName: string): HostCall[] {
  const name = `${NOW}-${fileName}`;
  return [
    { command: COMMANDS.makeDirectory, args: { path: 'documents', options: { baseDir: 16, recursive: true } } },
    {
      command: COMMANDS.writeFile,
      args: BYTES,
      headers: { path: `documents%2F${encodeURIComponent(name)}`, options: '{"baseDir":16}' },
    },
    { command: COMMANDS.resolveDirectory, args: { directory: 16 } },
    { command: COMMANDS.joinPaths, args: { paths: [CACHE, 'documents', name] } },
    { command: COMMANDS.openPath, args: { path: `${CACHE}\\documents\\${name}` } },
  ];
}

const SAVE_START: HostCall[] = [
  { command: COMMANDS.resolveDirectory, args: { directory: 7 } },
  { command: COMMANDS.joinPaths, args: { paths: [DOWNLOADS, 'patients.csv'] } },
  { command: COMMANDS.saveDialog, args: { options: { defaultPath: `${DOWNLOADS}\\patients.csv` } } },
];

let consoleError: ReturnType<typeof vi.spyOn>;
let windowOpen: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  calls = [];
  chosen = null;
  refused = null;
  vi.spyOn(Date, 'now').mockReturnValue(NOW);
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  windowOpen = vi.spyOn(window, 'open').mockReturnValue(null);
});

afterEach(() => {
  delete ipcWindow[PRESENCE_FLAG];
  delete ipcWindow[BRIDGE_GLOBAL];
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('inside the desktop host', () => {
  beforeEach(enterHost);

  it.each([
    { given: 'Relevé de compte.PDF', written: 'Relev_de_compte.pdf' },
    { given: 'facture 12/2025', written: 'facture_12_2025.pdf' },
    { given: undefined, written: 'document.pdf' },
    { given: '', written: '.pdf' },
  ])('openPdf($given) writes $written into the documents folder and opens it', async ({ given, written }) => {
    await openPdf(pdf(), given);

    expect(calls).toEqual(pdfSequence(written));
    expect(windowOpen).not.toHaveBeenCalled();
    expect(consoleError).not.toHaveBeenCalled();
  });

  it('openPdfStream opens no tab and runs the same sequence once the bytes arrive', async () => {
    const answer = new Subject<Blob>();
    const done = openPdfStream(answer, 'ordonnance.pdf');

    expect(windowOpen).not.toHaveBeenCalled();
    expect(calls).toEqual([]);
    answer.next(pdf());
    answer.complete();
    await done;

    expect(calls).toEqual(pdfSequence('ordonnance.pdf'));
  });

  it('openPdfStream sends nothing to the host and shows nothing when the request fails', async () => {
    await openPdfStream(throwError(() => new Error('502')), 'ordonnance.pdf');

    expect(calls).toEqual([]);
    expect(windowOpen).not.toHaveBeenCalled();
  });

  it.each([COMMANDS.makeDirectory, COMMANDS.writeFile, COMMANDS.resolveDirectory, COMMANDS.joinPaths, COMMANDS.openPath])(
    'a refused %s ends the PDF sequence there, on the console only',
    async (command) => {
      refused = command;
      const expected = pdfSequence('bilan.pdf');

      await expect(openPdf(pdf(), 'bilan.pdf')).resolves.toBeUndefined();

      expect(calls).toEqual(expected.slice(0, expected.findIndex((call) => call.command === command) + 1));
      expect(consoleError).toHaveBeenCalledWith(refusal);
    },
  );

  it('saveFile writes nothing when the save dialog is cancelled', async () => {
    chosen = null;

    await saveFile(csv('nom;prenom\n'), 'patients.csv');

    expect(calls).toEqual(SAVE_START);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it('saveFile writes the bytes to the file chosen in the dialog, wherever it is, without options', async () => {
    chosen = 'E:\\Exports clinique\\patients 2025.csv';

    await saveFile(csv('nom;prénom\n'), 'patients.csv');

    expect(calls).toEqual([
      ...SAVE_START,
      {
        command: COMMANDS.writeFile,
        args: Array.from(new TextEncoder().encode('nom;prénom\n')),
        headers: { path: 'E%3A%5CExports%20clinique%5Cpatients%202025.csv', options: 'undefined' },
      },
    ]);
  });

  it.each([COMMANDS.resolveDirectory, COMMANDS.joinPaths, COMMANDS.saveDialog, COMMANDS.writeFile])(
    'a refused %s ends the save there, on the console only',
    async (command) => {
      chosen = 'C:\\Users\\awa\\Downloads\\patients.csv';
      refused = command;

      await expect(saveFile(csv('x'), 'patients.csv')).resolves.toBeUndefined();

      const sequence = [...SAVE_START.map((call) => call.command), COMMANDS.writeFile];
      expect(calls.map((call) => call.command)).toEqual(sequence.slice(0, sequence.indexOf(command) + 1));
      expect(consoleError).toHaveBeenCalledWith(refusal);
    },
  );
});

describe('in a plain browser', () => {
  let created: Blob[];
  let revoked: string[];

  beforeEach(() => {
    created = [];
    revoked = [];
    // jsdom has no object addresses.
    vi.stubGlobal(
      'URL',
      Object.assign(class extends URL {}, {
        createObjectURL: (blob: Blob) => `blob:local/${created.push(blob)}`,
        revokeObjectURL: (url: string) => revoked.push(url),
      }),
    );
  });

  function fakeTab(closed = false) {
    return { closed, close: vi.fn(), location: { href: '' } };
  }

  it('saveFile clicks a download link named after the file and releases its address after 60 s', async () => {
    vi.useFakeTimers();
    const clicked: { href: string; download: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download });
    });
    const bytes = csv('nom\n');

    await saveFile(bytes, 'visiteurs.csv');

    expect(clicked).toEqual([{ href: 'blob:local/1', download: 'visiteurs.csv' }]);
    expect(created).toEqual([bytes]);
    vi.advanceTimersByTime(59_999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:local/1']);
  });

  it('openPdf opens the bytes in a new tab and releases their address after 60 s', async () => {
    vi.useFakeTimers();

    await openPdf(pdf(), 'rapport.pdf');

    expect(windowOpen).toHaveBeenCalledExactlyOnceWith('blob:local/1', '_blank');
    vi.advanceTimersByTime(59_999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:local/1']);
  });

  it('openPdfStream opens the tab before the answer and points it at the bytes', async () => {
    const tab = fakeTab();
    windowOpen.mockReturnValue(tab as unknown as Window);
    const answer = new Subject<Blob>();

    const done = openPdfStream(answer, 'recu.pdf');
    expect(windowOpen).toHaveBeenCalledExactlyOnceWith('', '_blank');
    answer.next(pdf());
    await done;

    expect(tab.location.href).toBe('blob:local/1');
    expect(windowOpen).toHaveBeenCalledOnce();
  });

  it.each([
    { label: 'the user closed the tab meanwhile', tab: () => fakeTab(true) },
    { label: 'the browser gave no tab', tab: () => null },
  ])('openPdfStream opens the bytes in a tab of their own when $label', async ({ tab }) => {
    const opened = tab();
    windowOpen.mockReturnValueOnce(opened as unknown as Window);

    await openPdfStream(of(pdf()), 'recu.pdf');

    expect(windowOpen).toHaveBeenLastCalledWith('blob:local/1', '_blank');
    expect(opened?.location.href ?? '').toBe('');
  });

  it('openPdfStream closes its tab when the request fails, and shows nothing else', async () => {
    const tab = fakeTab();
    windowOpen.mockReturnValue(tab as unknown as Window);

    await openPdfStream(throwError(() => new Error('500')), 'recu.pdf');

    expect(tab.close).toHaveBeenCalledOnce();
    expect(windowOpen).toHaveBeenCalledOnce();
    expect(created).toEqual([]);
  });
});
