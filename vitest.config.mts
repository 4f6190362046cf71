import { defineConfig } from 'vitest/config';

// A spec file's first case compiles the components it renders; on a busy
// machine (a shared CI runner) that alone has taken longer than Vitest's
// default 5 s, and one case over its time then fails the cases after it.
// The limit only bounds a case that hangs: no case waits on it.
export default defineConfig({
  test: {
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
