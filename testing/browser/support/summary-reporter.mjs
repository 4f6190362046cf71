// Tallies one test file's run for the runner, which sums the files up in the
// last line, "N passed, N failed". Counts tests only: suites are the groups
// around them, and their outcome repeats their tests'. Writes one JSON line,
// {"passed", "failed", "skipped", "times"}, when the file's run is over.
//
// `times` holds when the file's first top-level test or suite began, when its
// last one ended and when the run's report closed (the process is then about
// to end: its last hooks have run and nothing keeps it alive), in ms since
// the epoch; from them the runner tells where a file that took long spent
// the time outside its tests.
export default async function* summary(source) {
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  let firstBegun = null;
  let lastEnded = null;
  for await (const event of source) {
    if (event.data?.nesting === 0) {
      if (event.type === 'test:dequeue') firstBegun ??= Date.now();
      if (event.type === 'test:pass' || event.type === 'test:fail') lastEnded = Date.now();
    }
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    if (event.data.details?.type === 'suite') continue;
    if (event.data.skip || event.data.todo) skipped += 1;
    else if (event.type === 'test:pass') passed += 1;
    else failed += 1;
  }
  const times = { firstBegun, lastEnded, reportClosed: Date.now() };
  yield `${JSON.stringify({ passed, failed, skipped, times })}\n`;
}
