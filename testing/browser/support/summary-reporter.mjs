// Tallies one test file's run for the runner, which sums the files up in the
// last line, "N passed, N failed". Counts tests only: suites are the groups
// around them, and their outcome repeats their tests'. Writes one JSON line,
// {"passed", "failed", "skipped"}, when the file's run is over.
export default async function* summary(source) {
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  for await (const event of source) {
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    if (event.data.details?.type === 'suite') continue;
    if (event.data.skip || event.data.todo) skipped += 1;
    else if (event.type === 'test:pass') passed += 1;
    else failed += 1;
  }
  yield `${JSON.stringify({ passed, failed, skipped })}\n`;
}
