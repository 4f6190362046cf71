/**
 * The names the client and the desktop host share across the command bridge:
 * the host's presence flag, the bridge's global object and the commands the
 * client sends. They are read from the host's protocol file, which the host's
 * build and the browser tests' stand-in bridge read too, so a name is changed
 * in that file only.
 */
import { bridgeGlobal, commands, presenceFlag } from '../../../src/core/bridge/protocol.json';

/** The global boolean that the host's page script sets to true. */
export const PRESENCE_FLAG: string = presenceFlag;

/** The global object through which the client invokes the host's commands. */
export const BRIDGE_GLOBAL: string = bridgeGlobal;

/** The native commands the client sends, by what they do ("plugin:group|command"). */
export const NATIVE_COMMANDS: Readonly<typeof commands> = commands;
