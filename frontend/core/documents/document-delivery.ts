/**
 * Hands documents fetched from the clinic server to the user: inside the
 * desktop host through its native commands (save dialog, a PDF written to the
 * documents folder of the application cache and opened with the system's
 * viewer), in a plain browser through a download link or a new tab.
 *
 * None of them tells the caller or the user whether it worked; a failure only
 * reaches the console. The returned promise settles once the delivery is over
 * and never rejects, so a caller may ignore it.
 */
import { Observable, firstValueFrom } from 'rxjs';

import { isDesktopShell } from '../desktop-shell';
import { NATIVE_COMMANDS } from '../native/bridge-protocol';
import { invoke } from '../native/native-bridge';
import { pdfFileName } from './pdf-file-name';

// The host's base-folder codes.
const DOWNLOAD_DIR = 7;
const APP_CACHE_DIR = 16;

// The only folder of the application cache the host lets the client write to.
const DOCUMENTS_FOLDER = 'documents';

// The host reads the "options" header of a file write as JSON unless it is
// this text, which is how a write without a base folder is told apart.
const NO_OPTIONS = 'undefined';

// Long enough for the new tab or the download to have read the bytes.
const OBJECT_URL_LIFETIME_MS = 60_000;

const DEFAULT_PDF_NAME = 'document.pdf';

/** Offers the bytes for saving under `fileName` (CSV exports, the user guide). */
export async function saveFile(bytes: Blob, fileName: string): Promise<void> {
  try {
    if (isDesktopShell()) {
      await saveThroughHost(bytes, fileName);
    } else {
      download(bytes, fileName);
    }
  } catch (error) {
    console.error(error);
  }
}

/** Shows a PDF whose bytes are already at hand. */
export async function openPdf(bytes: Blob, fileName = DEFAULT_PDF_NAME): Promise<void> {
  try {
    if (isDesktopShell()) {
      await openThroughHost(bytes, fileName);
    } else {
      window.open(temporaryUrl(bytes), '_blank');
    }
  } catch (error) {
    console.error(error);
  }
}

/**
 * Shows the PDF that a pending request will answer. Call it straight from the
 * click: in a plain browser the tab is opened before the request goes out,
 * while the browser still counts it as the user's doing rather than a pop-up.
 */
export async function openPdfStream(request: Observable<Blob>, fileName = DEFAULT_PDF_NAME): Promise<void> {
  const tab = isDesktopShell() ? null : window.open('', '_blank');
  let bytes: Blob;
  try {
    bytes = await firstValueFrom(request);
  } catch {
    tab?.close();
    return;
  }
  if (tab && !tab.closed) {
    try {
      tab.location.href = temporaryUrl(bytes);
    } catch (error) {
      console.error(error);
    }
    return;
  }
  await openPdf(bytes, fileName);
}

async function saveThroughHost(bytes: Blob, fileName: string): Promise<void> {
  const downloads = await invoke<string>(NATIVE_COMMANDS.resolveDirectory, { directory: DOWNLOAD_DIR });
  const proposed = await invoke<string>(NATIVE_COMMANDS.joinPaths, { paths: [downloads, fileName] });
  const chosen = await invoke<string | null>(NATIVE_COMMANDS.saveDialog, { options: { defaultPath: proposed } });
  if (chosen == null) return;
  // The dialog has admitted the chosen file to the host's file scope, wherever it is.
  await invoke(NATIVE_COMMANDS.writeFile, await bytesOf(bytes), {
    headers: { path: encodeURIComponent(chosen), options: NO_OPTIONS },
  });
}

async function openThroughHost(bytes: Blob, fileName: string): Promise<void> {
  // The time keeps earlier files of the same name, which the client never deletes.
  const name = `${Date.now()}-${pdfFileName(fileName)}`;
  const content = await bytesOf(bytes);
  await invoke(NATIVE_COMMANDS.makeDirectory, {
    path: DOCUMENTS_FOLDER,
    options: { baseDir: APP_CACHE_DIR, recursive: true },
  });
  await invoke(NATIVE_COMMANDS.writeFile, content, {
    headers: {
      path: encodeURIComponent(`${DOCUMENTS_FOLDER}/${name}`),
      options: JSON.stringify({ baseDir: APP_CACHE_DIR }),
    },
  });
  // The viewer needs the full path, which only the host knows.
  const cache = await invoke<string>(NATIVE_COMMANDS.resolveDirectory, { directory: APP_CACHE_DIR });
  const path = await invoke<string>(NATIVE_COMMANDS.joinPaths, { paths: [cache, DOCUMENTS_FOLDER, name] });
  await invoke(NATIVE_COMMANDS.openPath, { path });
}

async function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Uint8Array(await blob.arrayBuffer());
}

function download(bytes: Blob, fileName: string): void {
  const link = document.createElement('a');
  link.href = temporaryUrl(bytes);
  link.download = fileName;
  link.click();
}

function temporaryUrl(bytes: Blob): string {
  const url = URL.createObjectURL(bytes);
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
  return url;
}
