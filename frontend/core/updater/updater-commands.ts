/**
 * The host's updater and restart commands, loaded only when the update check
 * runs: a plain browser, or a start without an update, never needs them.
 */
import { NATIVE_COMMANDS } from '../native/bridge-protocol';
import { createChannel, invoke } from '../native/native-bridge';

/** The host's answer to a check when a newer version exists. */
export interface UpdateDescriptor {
  /** The host's handle on the pending update, handed back for installing. */
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

/** Null when the program is up to date, or when this run of the program has already offered the update. */
export function checkForUpdate(): Promise<UpdateDescriptor | null> {
  return invoke<UpdateDescriptor | null>(NATIVE_COMMANDS.checkUpdate, {});
}

/**
 * Downloads, verifies and starts the installer. On Windows the host ends the
 * program while this is pending, so it returns only where installing does.
 */
export function downloadAndInstall(rid: number): Promise<void> {
  // The host insists on a progress channel; nothing on screen shows progress.
  const onEvent = createChannel(() => undefined);
  return invoke<void>(NATIVE_COMMANDS.downloadAndInstall, { onEvent, rid });
}

export function restart(): Promise<void> {
  return invoke<void>(NATIVE_COMMANDS.restart);
}
