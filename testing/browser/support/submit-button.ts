/**
 * The submit button of every form, spinner and all: `${form} ${SUBMIT_BUTTON}`,
 * or `locator(SUBMIT_BUTTON)` inside a form's locator.
 */
export const SUBMIT_BUTTON = 'app-submit-button button';
