/** Page harnesses: what a test does on a page, said as a user would, with the waits each step needs. */
export { ListPageHarness, cellText, withListPage } from './list-page';
export { MenuHarness, chooseLanguage } from './menu';
export { RecordDialogHarness, fieldOf } from './record-dialog';
export { SignInHarness } from './sign-in';
export { exactly, plain } from './text';
